// Drawing passes whose source files are not written yet. GetGraph refuses a graph type while any
// pass it needs is listed in kPendingPasses, so no half-drawn chart ever leaves the engine.
//
// Building a pass: define it in its own file, delete its stub here and its kPendingPasses entry.
// Every pass is built now, so the list is empty.
#include <algorithm>
#include <array>

#include "engine/drawgraph.h"

namespace pv {

namespace {
constexpr std::array<TDrawPass, 0> kPendingPasses{};
}  // namespace

bool TDrawGraph::PassBuilt(TDrawPass pass) {
  return std::find(kPendingPasses.begin(), kPendingPasses.end(), pass) == kPendingPasses.end();
}

}  // namespace pv
