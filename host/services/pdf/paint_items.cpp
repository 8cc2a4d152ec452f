// Laying marks out on a page frame.
#include "services/pdf/paint_items.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace kest {

namespace {

// Converts each mark's normalised shape into drawable items through the page frame, then checks
// the results. The variant held by the mark picks the lay_out overload, which appends to a shared
// list, and lay_out_mark refuses the whole mark if one item has a coordinate or width that isn't
// finite.
constexpr double kMinStrokeWidth = 1.0;

bool all_finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool is_finite(const PaintItem& item) {
  return std::visit(
      [](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, StrokedLine>) {
          return all_finite({i.from.x, i.from.y, i.to.x, i.to.y, i.width});
        } else {
          return all_finite({i.rect.x, i.rect.y, i.rect.width, i.rect.height});
        }
      },
      item);
}

void lay_out(const HighlightShape& shape, const PaintMark& mark, const PageFrame& frame,
             std::vector<PaintItem>& items) {
  for (const NormRect& rect : shape.rects) {
    items.push_back(FilledRect{frame.to_user(rect), mark.color, mark.alpha});
  }
}

void lay_out(const StrokeShape& shape, const PaintMark& mark, const PageFrame& frame,
             std::vector<PaintItem>& items) {
  // On a page shown 600 points wide, a width of 0.002 gives 1.2 points, while 0.001 gives 0.6 and
  // is raised to 1.
  const double width = std::max(kMinStrokeWidth, shape.width * frame.shown_width());
  // Starting at 1 pairs each point with its predecessor, so n points give n - 1 lines. An empty or
  // one-point stroke gives no items, with no unsigned underflow.
  for (std::size_t i = 1; i < shape.points.size(); ++i) {
    items.push_back(StrokedLine{frame.to_user(shape.points[i - 1]), frame.to_user(shape.points[i]),
                                width, mark.color, mark.alpha});
  }
}

void lay_out(const RegionShape& shape, const PaintMark& mark, const PageFrame& frame,
             std::vector<PaintItem>& items) {
  items.push_back(OutlinedRect{frame.to_user(shape.rect), mark.color});
}

// std::visit needs an overload for every alternative, including a mark with nothing to paint.
void lay_out(std::monostate, const PaintMark&, const PageFrame&, std::vector<PaintItem>&) {}

}  // namespace

Result<std::vector<PaintItem>> lay_out_mark(const PaintMark& mark, const PageFrame& frame) {
  std::vector<PaintItem> items;
  std::visit([&](const auto& shape) { lay_out(shape, mark, frame, items); }, mark.shape);
  // Finite input can still overflow once scaled by the page size and offset by the box. A mark
  // without items passes and returns an empty list.
  if (!std::all_of(items.begin(), items.end(), is_finite)) return fail("geometry out of range");
  return items;
}

}  // namespace kest
