// The content stream that paints a page's marks, and the alpha each item needs.
#pragma once

#include <compare>
#include <map>
#include <string>
#include <vector>

#include "services/pdf/paint_items.h"

namespace kest {

// The one entry of the graphics-state dictionary (type ExtGState) that an item
// selects: fill alpha `ca`, or stroke alpha `CA` when `stroking`. The alpha is
// kept as written, so items whose alphas print alike share a dictionary.
struct AlphaState {
  bool stroking;
  std::string alpha;

  auto operator<=>(const AlphaState&) const = default;
};

AlphaState alpha_state_of(const PaintItem& item);

// Paints every item in its own save/restore pair, selecting its graphics state
// by the resource name (with its leading "/") that `names` holds for it, in
// the page's default user space.
std::string mark_content(const std::vector<PaintItem>& items,
                         const std::map<AlphaState, std::string>& names);

}  // namespace kest
