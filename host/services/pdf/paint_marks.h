// The marks to paint, read from the annotation records the page sends.
#pragma once

#include <variant>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "services/pdf/hex_color.h"

namespace kest {

// Page-normalised geometry: fractions of the page as shown, origin top-left, y down.
struct NormPoint {
  double x;
  double y;
};

struct NormRect {
  double x;
  double y;
  double width;
  double height;
};

struct HighlightShape {
  std::vector<NormRect> rects;  // one per marked text line
};

struct StrokeShape {
  std::vector<NormPoint> points;  // in drawing order
  double width;                   // a fraction of the page width
};

struct RegionShape {
  NormRect rect;
};

// std::monostate: a kind that paints nothing, or a mark without its geometry.
using MarkShape = std::variant<std::monostate, HighlightShape, StrokeShape, RegionShape>;

struct PaintMark {
  double page;  // a whole number counting from 1; it may lie outside the document
  RgbColor color;
  double alpha;
  MarkShape shape;
};

// Reads the annotation records (`page`, `type`, `color`, `opacity`, `rects`,
// `stroke`, `region`; other fields are ignored) in list order. A null field
// counts as absent: no colour paints yellow, no opacity paints at 0.5. A field
// of the wrong type, a number that is not finite, an opacity outside 0..1 or a
// geometry without its coordinates makes the whole list an error naming the mark.
Result<std::vector<PaintMark>> read_paint_marks(const Json& marks);

}  // namespace kest
