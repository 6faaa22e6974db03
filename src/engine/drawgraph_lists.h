// The engine's data lists that need more than a vector: the line points, kept grouped by colour,
// and the sorted axis label lists.
//
//   pv::TPointList pts;
//   pts.Add(1, 10, "A", "first");  pts.Add(1, 20, "B", "second");  pts.Add(2, 11, "A", "first");
//   pts.Colour(1)   -> "A"  (points of a colour stand together: A, A, B)
//   pts.Y(1)        -> 11
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pv {

struct TLinePoint {
  double X = 0;
  double Y = 0;
};

// The series name given with a run of points of one group: from point First of the group up to
// the next run's First. A series nearly always repeats one name, and a million copies of it, or
// an index per point, would cost more than the points.
struct TNameRun {
  std::uint32_t First = 0;  // index in the group's Points
  std::uint32_t Name = 0;   // TPointList::NameOf
};

// The points of one series in blocks that never move: block b holds kFirstBlock x 2^b points,
// so a series grows without copying what it holds, and every page of it is written once (a
// growing vector copies each point about once more and touches twice the memory). Points are
// read in order through the iterator or by index.
class TPointStore {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TLinePoint;
    using difference_type = std::ptrdiff_t;
    using pointer = const TLinePoint*;
    using reference = const TLinePoint&;

    const_iterator() = default;
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    const_iterator& operator++() {
      ++index_;
      if (++at_ == block_end_ && index_ < store_->size_) Enter(block_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }

   private:
    friend class TPointStore;
    const_iterator(const TPointStore* store, std::size_t index) : store_(store), index_(index) {
      if (index_ < store_->size_) Enter(0);
    }
    void Enter(std::size_t block) {
      block_ = block;
      at_ = store_->blocks_[block].get();
      block_end_ = at_ + BlockSize(block);
    }

    const TPointStore* store_ = nullptr;
    std::size_t index_ = 0;
    std::size_t block_ = 0;
    const TLinePoint* at_ = nullptr;
    const TLinePoint* block_end_ = nullptr;
  };

  void push_back(const TLinePoint& p) {
    if (next_ == block_end_) AddBlock();
    *next_++ = p;
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const TLinePoint& operator[](std::size_t i) const {
    // Index i lies in block b where i / kFirstBlock + 1 has its top bit at b.
    const std::size_t b = static_cast<std::size_t>(std::bit_width(i / kFirstBlock + 1)) - 1;
    return blocks_[b].get()[i - kFirstBlock * ((std::size_t{1} << b) - 1)];
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

 private:
  static constexpr std::size_t kFirstBlock = 16;
  static std::size_t BlockSize(std::size_t block) { return kFirstBlock << block; }
  void AddBlock();
  struct FreeBlock {
    void operator()(TLinePoint* block) const { ::operator delete(block); }
  };

  std::vector<std::unique_ptr<TLinePoint, FreeBlock>> blocks_;
  TLinePoint* next_ = nullptr;  // where the next point goes in the last block
  TLinePoint* block_end_ = nullptr;
  std::size_t size_ = 0;
};

// Line points grouped by colour text: all points of one colour stand together in the order they
// were added, and the groups stand in the order their colours first appeared. A point joins the
// end of its colour's group, which is what inserting it after the last point of that colour in
// one flat list would do, without moving anything.
class TPointList {
 public:
  struct Series {
    std::string Colour;  // as given to Add (the engine upper-cases it first)
    TPointStore Points;
    std::vector<TNameRun> Names;  // in order of First; the first run starts at point 0
  };

  void Add(double x, double y, std::string_view colour, std::string_view name);
  void Clear();

  int Count() const { return static_cast<int>(count_); }
  bool Empty() const { return count_ == 0; }

  // Flat positions as the drawing passes see them (the classic XList, YList, LNameList and
  // LColourList entry i); i must lie in 0 .. Count() - 1. The first read after a change out of
  // order rebuilds the index in one pass; drawing passes that walk series should use Groups().
  double X(int i) const { return At(i).X; }
  double Y(int i) const { return At(i).Y; }
  const std::string& Name(int i) const;
  const std::string& Colour(int i) const;

  // The groups in order: a line series is one group.
  const std::vector<Series>& Groups() const { return groups_; }
  // The name of a run of points of a group.
  const std::string& NameOf(const TNameRun& run) const { return names_[run.Name]; }

 private:
  struct Slot {
    std::uint32_t group;
    std::uint32_t index;
  };
  const TLinePoint& At(int i) const;
  const Slot& SlotAt(int i) const;

  std::size_t FindGroup(std::string_view colour);
  // A text of up to 7 bytes as one integer (its bytes and length), 0 for longer texts.
  static std::uint64_t ShortKey(std::string_view colour);

  std::vector<Series> groups_;
  std::vector<std::uint64_t> short_keys_;  // ShortKey of each group's colour
  std::vector<std::string> names_;  // one per run of equal names within a group
  std::unordered_map<std::string, std::size_t> group_of_;
  std::vector<std::size_t> next_group_;  // the group of the point after the last one in each
  std::size_t last_group_ = 0;  // where the previous point went; most adds repeat a colour
  std::size_t count_ = 0;
  // Flat index, rebuilt on first positional read after a change.
  mutable std::vector<Slot> flat_;
  mutable bool flat_valid_ = true;
};

// An axis label list: entries "key=label" kept in ascending order of the whole entry as
// CompareText orders texts (letter case ignored, for every letter); an entry equal to one already
// present, ignoring case, is not added.
class TAxisLabelList {
 public:
  // False when an equal entry was already there.
  bool Add(std::string entry);
  void Clear() { entries_.clear(); }

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  const std::string& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& Entries() const { return entries_; }

  // The label of the first entry whose key (the text before the first "=") equals `key`
  // ignoring case, or nothing.
  std::optional<std::string_view> Find(std::string_view key) const;

 private:
  std::vector<std::string> entries_;
};

// Three-way comparison of texts without regard to letter case (Unicode simple case folding, as
// FoldCase), blanks and punctuation ordered before digits and digits before letters; the order
// of the axis label lists. Zero exactly where SameText holds.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

}  // namespace pv
