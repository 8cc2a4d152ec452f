// Where a mark's standard annotation lies on its page and how it looks: the
// geometry and appearance stream, in the page's default user space, before
// any PDF object is made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "services/pdf/page_frame.h"
#include "services/pdf/paint_marks.h"

namespace kest {

// A box as PDF writes /Rect and /BBox: lower-left and upper-right corners.
struct UserBox {
  double left;
  double bottom;
  double right;
  double top;
};

struct LaidOutAnnotation {
  const char* subtype;  // "/Highlight", "/Ink" or "/Square"
  UserBox rect;         // covers everything the appearance paints; a square's is the region
  // /QuadPoints of a highlight: per line, its corners as the line reads:
  // upper-left, upper-right, lower-left, lower-right (the order readers expect).
  std::vector<double> quad_points;
  // /InkList of a drawing: one path of x y pairs.
  std::vector<std::vector<double>> ink_list;
  double border_width;  // /BS /W: the stroke's or the region outline's width; 0 for highlights
  double alpha;         // /CA and the appearance's own alpha
  RgbColor color;
  std::string appearance;  // the content of the normal appearance stream, its /BBox = rect
};

// The annotation of one mark, drawn as the painted export draws it: a
// highlight's lines filled at the mark's alpha; a drawing as one round-capped,
// round-joined path at least 1 point wide; a region's outline 2 points wide,
// fully opaque, lying inside its edge as a square's border does (the painted
// outline is centred on the edge, a point further out). Nothing for a mark without geometry (a
// highlight without lines, a drawing without points). Fails when the geometry
// overflows.
Result<std::optional<LaidOutAnnotation>> lay_out_annotation(const PaintMark& mark,
                                                            const PageFrame& frame);

}  // namespace kest
