// Point list and axis label list.
#include "engine/drawgraph_lists.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/case_fold.h"
#include "platform/SameBytes.h"

namespace pv {

namespace {

// Sort weight of a folded unit in the way word sorting orders texts: blanks and punctuation
// before digits, digits before letters, other code points after the ASCII letters in code point
// order, bytes that are not UTF-8 last. So "1=Jan" comes before "10=Oct", as a reader expects.
std::uint32_t SortWeight(char32_t u) {
  if (u >= '0' && u <= '9') return 0x100 + u;
  if (u >= 'a' && u <= 'z') return 0x200 + u;
  if (u >= 0x80) return 0x300 + u;
  return u;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t wa = SortWeight(NextFoldedUnit(a, i));
    const std::uint32_t wb = SortWeight(NextFoldedUnit(b, j));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  const bool a_left = i < a.size();
  const bool b_left = j < b.size();
  if (a_left == b_left) return 0;
  return a_left ? 1 : -1;
}

bool SameText(std::string_view a, std::string_view b) {
  return SameFoldedText(a, b);
}

// ---------------------------------------------------------------------------------------------

void TPointStore::AddBlock() {
  const std::size_t size = BlockSize(blocks_.size());
  // Raw storage, not zeroed first: every point is written before it is read.
  blocks_.push_back(std::unique_ptr<TLinePoint, FreeBlock>(
      static_cast<TLinePoint*>(::operator new(size * sizeof(TLinePoint)))));
  next_ = blocks_.back().get();
  block_end_ = next_ + size;
}

std::uint64_t TPointList::ShortKey(std::string_view colour) {
  const std::size_t n = colour.size();
  if (n > 7) return 0;
  // The bytes in the low 56 bits, the length + 1 above them: never 0, and texts of different
  // lengths differ.
  std::uint64_t key = 0;
  if (n >= 4 && std::endian::native == std::endian::little) {
    // The first four and the last four bytes, overlapping where the text is shorter than eight:
    // an overlapping byte lands on its own place twice.
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, colour.data(), 4);
    std::memcpy(&tail, colour.data() + n - 4, 4);
    key = head | (std::uint64_t{tail} << (8 * (n - 4)));
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(colour[i])} << (8 * i);
    }
  }
  return key | (std::uint64_t{n + 1} << 56);
}

std::size_t TPointList::FindGroup(std::string_view colour) {
  // Colour texts are nearly always six hex digits: compared as one integer each.
  const std::uint64_t key = ShortKey(colour);
  const auto same = [&](std::size_t g) {
    return key != 0 ? short_keys_[g] == key : groups_[g].Colour == colour;
  };
  if (!groups_.empty()) {
    if (same(last_group_)) return last_group_;
    // Series added in turn, a point each, repeat the order of the colours: the group that came
    // after the last one last time is the likely one now.
    const std::size_t next = next_group_[last_group_];
    if (next < groups_.size() && same(next)) return next;
  }
  // A handful of series is the usual case; a scan beats hashing the colour there.
  if (groups_.size() <= 16) {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      if (same(g)) return g;
    }
  } else if (const auto it = group_of_.find(std::string(colour)); it != group_of_.end()) {
    return it->second;
  }
  const std::size_t g = groups_.size();
  groups_.push_back(Series{std::string(colour), {}, {}});
  short_keys_.push_back(key);
  next_group_.push_back(SIZE_MAX);
  if (g == 16) {  // from now on by hash
    for (std::size_t k = 0; k < groups_.size(); ++k) group_of_.emplace(groups_[k].Colour, k);
  } else if (g > 16) {
    group_of_.emplace(std::string(colour), g);
  }
  return g;
}

void TPointList::Add(double x, double y, std::string_view colour, std::string_view name) {
  const std::size_t g = FindGroup(colour);
  Series& series = groups_[g];
  if (series.Names.empty() || !SameBytes(names_[series.Names.back().Name], name)) {
    series.Names.push_back(TNameRun{static_cast<std::uint32_t>(series.Points.size()),
                                    static_cast<std::uint32_t>(names_.size())});
    names_.emplace_back(name);
  }
  series.Points.push_back(TLinePoint{x, y});
  if (count_ != 0) next_group_[last_group_] = g;
  last_group_ = g;
  ++count_;
  // Appending to the last group keeps the flat index valid; it only needs the new slot.
  if (flat_valid_ && g + 1 == groups_.size()) {
    flat_.push_back(Slot{static_cast<std::uint32_t>(g),
                         static_cast<std::uint32_t>(groups_[g].Points.size() - 1)});
  } else {
    flat_valid_ = false;
  }
}

void TPointList::Clear() {
  groups_.clear();
  short_keys_.clear();
  names_.clear();
  next_group_.clear();
  group_of_.clear();
  last_group_ = 0;
  count_ = 0;
  flat_.clear();
  flat_valid_ = true;
}

const TPointList::Slot& TPointList::SlotAt(int i) const {
  if (!flat_valid_) {
    flat_.clear();
    flat_.reserve(count_);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      for (std::size_t k = 0; k < groups_[g].Points.size(); ++k) {
        flat_.push_back(Slot{static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(k)});
      }
    }
    flat_valid_ = true;
  }
  return flat_[static_cast<std::size_t>(i)];
}

const TLinePoint& TPointList::At(int i) const {
  const Slot& s = SlotAt(i);
  return groups_[s.group].Points[s.index];
}

const std::string& TPointList::Colour(int i) const { return groups_[SlotAt(i).group].Colour; }

const std::string& TPointList::Name(int i) const {
  const Slot& s = SlotAt(i);
  const std::vector<TNameRun>& runs = groups_[s.group].Names;
  // The last run that starts at or before the point; the first starts at 0.
  const auto after = std::upper_bound(runs.begin(), runs.end(), s.index,
                                      [](std::uint32_t k, const TNameRun& r) { return k < r.First; });
  return names_[std::prev(after)->Name];
}

// ---------------------------------------------------------------------------------------------

bool TAxisLabelList::Add(std::string entry) {
  const auto it = std::lower_bound(
      entries_.begin(), entries_.end(), entry,
      [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  if (it != entries_.end() && CompareText(*it, entry) == 0) return false;
  entries_.insert(it, std::move(entry));
  return true;
}

std::optional<std::string_view> TAxisLabelList::Find(std::string_view key) const {
  for (const std::string& e : entries_) {
    const std::size_t eq = e.find('=');
    if (eq == std::string::npos) continue;
    if (SameText(std::string_view(e).substr(0, eq), key)) {
      return std::string_view(e).substr(eq + 1);
    }
  }
  return std::nullopt;
}

}  // namespace pv
