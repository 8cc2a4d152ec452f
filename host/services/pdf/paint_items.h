// The shapes a page receives, in default user space, and how marks become them.
#pragma once

#include <variant>
#include <vector>

#include "core/result.h"
#include "services/pdf/page_frame.h"
#include "services/pdf/paint_marks.h"

namespace kest {

// A highlight line: filled, no outline, at the mark's alpha.
struct FilledRect {
  UserRect rect;
  RgbColor color;
  double alpha;
};

// One segment of a freehand stroke, round-capped, at the mark's alpha.
struct StrokedLine {
  UserPoint from;
  UserPoint to;
  double width;
  RgbColor color;
  double alpha;
};

// A region: its outline only, 2 points wide, fully opaque.
struct OutlinedRect {
  UserRect rect;
  RgbColor color;
};

using PaintItem = std::variant<FilledRect, StrokedLine, OutlinedRect>;

// The items of one mark in painting order: each highlight rectangle; each pair
// of consecutive stroke points as its own line, at least 1 point wide; the
// region's outline. Fails when geometry so large that it overflows would be
// written into the page.
Result<std::vector<PaintItem>> lay_out_mark(const PaintMark& mark, const PageFrame& frame);

}  // namespace kest
