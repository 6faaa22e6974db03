/*
 * Keeps a process-wide table that maps 32-bit numbers to shared objects, each tagged with a kind.
 * NewHandle files an object under a fresh number, LookupHandle returns it only when the kind
 * matches, and DeleteHandle drops the table's reference. Every function takes the table's mutex
 * first.
 */
#include "platform/Handles.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace pv {
namespace {

struct Entry {
  std::shared_ptr<const void> object;
  THandleKind kind;
};

struct HandleTable {
  std::mutex lock;
  std::unordered_map<THandle, Entry> entries;
  // The next number to try; 0 is never handed out.
  THandle next = 1;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

THandle NewHandle(std::shared_ptr<const void> object, THandleKind kind) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Numbers wrap after four billion handles; skip 0 and any number still in use.
  while (table.next == 0 || table.entries.contains(table.next)) ++table.next;
  // After 0xFFFFFFFF this wraps to 0, which the loop above skips on the next call.
  const THandle handle = table.next++;
  table.entries.emplace(handle, Entry{std::move(object), kind});
  return handle;
}

bool DeleteHandle(THandle handle) {
  // Declared before the guard, so the object's destructor runs after the mutex is released and may
  // itself call into this table.
  std::shared_ptr<const void> doomed;  // freed after the lock is released
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.entries.find(handle);
  if (it == table.entries.end()) return false;
  doomed = std::move(it->second.object);
  table.entries.erase(it);
  return true;
}

std::shared_ptr<const void> LookupHandle(THandle handle, THandleKind kind) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.entries.find(handle);
  // A handle of another kind reads exactly like a missing one.
  if (it == table.entries.end() || it->second.kind != kind) return nullptr;
  return it->second.object;
}

std::size_t HandleCount() {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.entries.size();
}

}  // namespace pv
