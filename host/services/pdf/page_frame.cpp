// The page frame's mapping, one case per quarter turn.
#include "services/pdf/page_frame.h"

namespace kest {

PageFrame::PageFrame(Box box, int rotation) : box_(box), rotation_(rotation) {}

// A page turned clockwise shows the box's left edge along its top for 90°, the
// bottom edge along its top for 180° and the right edge along its top for 270°.
UserPoint PageFrame::to_user(NormPoint p) const {
  const double w = box_.right - box_.left;
  const double h = box_.top - box_.bottom;
  switch (rotation_) {
    case 90:
      return {box_.left + p.y * w, box_.bottom + p.x * h};
    case 180:
      return {box_.right - p.x * w, box_.bottom + p.y * h};
    case 270:
      return {box_.right - p.y * w, box_.top - p.x * h};
    default:
      return {box_.left + p.x * w, box_.top - p.y * h};
  }
}

UserRect PageFrame::to_user(const NormRect& r) const {
  const double w = box_.right - box_.left;
  const double h = box_.top - box_.bottom;
  switch (rotation_) {
    case 90:
      return {box_.left + r.y * w, box_.bottom + r.x * h, r.height * w, r.width * h};
    case 180:
      return {box_.right - (r.x * w + r.width * w), box_.bottom + r.y * h, r.width * w,
              r.height * h};
    case 270:
      return {box_.right - (r.y * w + r.height * w), box_.top - (r.x * h + r.width * h),
              r.height * w, r.width * h};
    default:
      return {box_.left + r.x * w, box_.top - (r.y * h + r.height * h), r.width * w, r.height * h};
  }
}

double PageFrame::shown_width() const {
  return rotation_ == 90 || rotation_ == 270 ? box_.top - box_.bottom : box_.right - box_.left;
}

}  // namespace kest
