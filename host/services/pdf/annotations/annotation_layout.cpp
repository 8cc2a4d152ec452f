// Laying a mark out as a standard annotation and writing its appearance.
#include "services/pdf/annotations/annotation_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "services/pdf/pdf_number.h"

namespace kest {

namespace {

constexpr double kMinStrokeWidth = 1.0;
constexpr double kRegionLineWidth = 2.0;
// The appearance selects its alpha from its own resources under this name.
constexpr const char* kAlphaState = "/A0";
// Readers clip an appearance to its box, some to whole pixels inward: a point
// of room keeps the edges of what is drawn from being cut.
constexpr double kClipRoom = 1.0;

class BoxBuilder {
 public:
  void add(UserPoint p) {
    box_.left = std::min(box_.left, p.x);
    box_.bottom = std::min(box_.bottom, p.y);
    box_.right = std::max(box_.right, p.x);
    box_.top = std::max(box_.top, p.y);
  }
  // Grown by `margin` on every side, so strokes centred on the edge stay inside.
  UserBox grown(double margin) const {
    return {box_.left - margin, box_.bottom - margin, box_.right + margin, box_.top + margin};
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  UserBox box_{kInf, kInf, -kInf, -kInf};
};

void append(std::string& out, std::initializer_list<double> numbers, std::string_view op) {
  for (double n : numbers) {
    out += pdf_number(n);
    out += ' ';
  }
  out += op;
  out += '\n';
}

std::string appearance_start(const RgbColor& c, bool stroking) {
  std::string out = "q\n";
  out += kAlphaState;
  out += " gs\n";
  append(out, {c.red, c.green, c.blue}, stroking ? "RG" : "rg");
  return out;
}

LaidOutAnnotation highlight(const HighlightShape& shape, const PaintMark& mark,
                            const PageFrame& frame) {
  LaidOutAnnotation a{.subtype = "/Highlight", .rect = {}, .quad_points = {}, .ink_list = {},
                      .border_width = 0, .alpha = mark.alpha, .color = mark.color,
                      .appearance = appearance_start(mark.color, false)};
  BoxBuilder box;
  for (const NormRect& r : shape.rects) {
    // The corners as the line is read on screen, wherever the page's turn puts them.
    const UserPoint upper_left = frame.to_user(NormPoint{r.x, r.y});
    const UserPoint upper_right = frame.to_user(NormPoint{r.x + r.width, r.y});
    const UserPoint lower_left = frame.to_user(NormPoint{r.x, r.y + r.height});
    const UserPoint lower_right = frame.to_user(NormPoint{r.x + r.width, r.y + r.height});
    for (const UserPoint& p : {upper_left, upper_right, lower_left, lower_right}) {
      a.quad_points.push_back(p.x);
      a.quad_points.push_back(p.y);
      box.add(p);
    }
    // Each line filled on its own, so overlapping lines darken as painted ones do.
    append(a.appearance, {upper_left.x, upper_left.y}, "m");
    append(a.appearance, {upper_right.x, upper_right.y}, "l");
    append(a.appearance, {lower_right.x, lower_right.y}, "l");
    append(a.appearance, {lower_left.x, lower_left.y}, "l");
    a.appearance += "h f\n";
  }
  a.appearance += "Q\n";
  a.rect = box.grown(kClipRoom);
  return a;
}

LaidOutAnnotation ink(const StrokeShape& shape, const PaintMark& mark, const PageFrame& frame) {
  const double width = std::max(kMinStrokeWidth, shape.width * frame.shown_width());
  LaidOutAnnotation a{.subtype = "/Ink", .rect = {}, .quad_points = {}, .ink_list = {{}},
                      .border_width = width, .alpha = mark.alpha, .color = mark.color,
                      .appearance = appearance_start(mark.color, true)};
  append(a.appearance, {width}, "w");
  a.appearance += "1 J 1 j [] 0 d\n";
  BoxBuilder box;
  for (std::size_t i = 0; i < shape.points.size(); ++i) {
    const UserPoint p = frame.to_user(shape.points[i]);
    a.ink_list[0].push_back(p.x);
    a.ink_list[0].push_back(p.y);
    box.add(p);
    append(a.appearance, {p.x, p.y}, i == 0 ? "m" : "l");
  }
  // A single point is a zero-length path: its round cap shows it as a dot.
  if (shape.points.size() == 1) {
    const UserPoint p = frame.to_user(shape.points[0]);
    append(a.appearance, {p.x, p.y}, "l");
  }
  a.appearance += "S\nQ\n";
  a.rect = box.grown(width / 2 + kClipRoom);
  return a;
}

// A square's /Rect is the square itself and its border lies inside it: so the
// region reads back exactly from /Rect, and a reader that redraws the square
// from its entries draws what the appearance shows.
LaidOutAnnotation square(const RegionShape& shape, const PaintMark& mark, const PageFrame& frame) {
  const UserRect r = frame.to_user(shape.rect);
  // Regions are opaque whatever their stored opacity, as the painted export draws them.
  LaidOutAnnotation a{.subtype = "/Square", .rect = {r.x, r.y, r.x + r.width, r.y + r.height},
                      .quad_points = {}, .ink_list = {}, .border_width = kRegionLineWidth,
                      .alpha = 1, .color = mark.color,
                      .appearance = appearance_start(mark.color, true)};
  append(a.appearance, {kRegionLineWidth}, "w");
  a.appearance += "[] 0 d\n";
  const double inset_x = std::min(kRegionLineWidth / 2, r.width / 2);
  const double inset_y = std::min(kRegionLineWidth / 2, r.height / 2);
  append(a.appearance,
         {r.x + inset_x, r.y + inset_y, r.width - 2 * inset_x, r.height - 2 * inset_y}, "re");
  a.appearance += "S\nQ\n";
  return a;
}

bool finite(const LaidOutAnnotation& a) {
  auto ok = [](double v) { return std::isfinite(v); };
  if (!ok(a.rect.left) || !ok(a.rect.bottom) || !ok(a.rect.right) || !ok(a.rect.top)) return false;
  if (!ok(a.border_width)) return false;
  if (!std::all_of(a.quad_points.begin(), a.quad_points.end(), ok)) return false;
  return std::all_of(a.ink_list.begin(), a.ink_list.end(), [&](const auto& path) {
    return std::all_of(path.begin(), path.end(), ok);
  });
}

}  // namespace

Result<std::optional<LaidOutAnnotation>> lay_out_annotation(const PaintMark& mark,
                                                            const PageFrame& frame) {
  std::optional<LaidOutAnnotation> laid_out;
  if (const auto* h = std::get_if<HighlightShape>(&mark.shape); h && !h->rects.empty()) {
    laid_out = highlight(*h, mark, frame);
  } else if (const auto* s = std::get_if<StrokeShape>(&mark.shape); s && !s->points.empty()) {
    laid_out = ink(*s, mark, frame);
  } else if (const auto* r = std::get_if<RegionShape>(&mark.shape)) {
    laid_out = square(*r, mark, frame);
  }
  if (laid_out && !finite(*laid_out)) return fail("geometry out of range");
  return laid_out;
}

}  // namespace kest
