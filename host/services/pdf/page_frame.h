// Where page-normalised geometry lies in a page's default user space.
#pragma once

#include "services/pdf/paint_marks.h"

namespace kest {

// A rectangle in default user space (PDF points, origin bottom-left, y up):
// the lower-left corner and the extent.
struct UserRect {
  double x;
  double y;
  double width;
  double height;
};

struct UserPoint {
  double x;
  double y;
};

// The part of the page that viewers show (the crop box within the media box),
// turned by the page's rotation. Marks are drawn as fractions of this frame as
// shown on screen, so mapping them back undoes the turn and adds the box's
// offset; an upright page whose box starts at the origin maps plainly:
// x × W, H − (y × H + height × H).
class PageFrame {
 public:
  struct Box {
    double left;
    double bottom;
    double right;
    double top;
  };

  // `box` with left < right and bottom < top; `rotation` one of 0, 90, 180, 270
  // (degrees clockwise, as /Rotate counts them).
  PageFrame(Box box, int rotation);

  UserPoint to_user(NormPoint point) const;
  UserRect to_user(const NormRect& rect) const;
  // The width of the page as shown; stroke widths are fractions of it.
  double shown_width() const;

 private:
  Box box_;
  int rotation_;
};

}  // namespace kest
