// Handles: numbered objects a caller owns and frees, the way a host gets a bitmap it can keep
// after the control has moved on. The table is process-wide and safe to use from several
// threads; each object is filed under a kind, so a handle of one kind never reads as another.
// A looked-up object stays valid for as long as the caller holds it, even if the handle is
// deleted meanwhile. surface/BitmapHandles.h gives the typed form for bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pv {

// Handles are 32 bits wide, as hosts pass them around as plain integers; never 0.
using THandle = std::uint32_t;

// Any object with static storage duration whose address names a kind.
using THandleKind = const void*;

THandle NewHandle(std::shared_ptr<const void> object, THandleKind kind);
// False when the handle is not (or no longer) in the table.
bool DeleteHandle(THandle handle);
// nullptr when the handle is not in the table or is of another kind.
std::shared_ptr<const void> LookupHandle(THandle handle, THandleKind kind);
// How many handles are live; for tests and leak checks.
std::size_t HandleCount();

}  // namespace pv
