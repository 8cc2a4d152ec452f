// Reading page boxes and rotation as viewers interpret them.
#include "services/pdf/page_frame_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kest {

namespace {

// A box may name any two opposite corners; readers take it normalised.
std::optional<PageFrame::Box> read_box(QPDFObjectHandle value) {
  if (!value.isArray() || value.getArrayNItems() != 4) return std::nullopt;
  double n[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = value.getArrayItem(i);
    if (!item.isNumber()) return std::nullopt;
    n[i] = item.getNumericValue();
    if (!std::isfinite(n[i])) return std::nullopt;
  }
  PageFrame::Box box{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]),
                     std::max(n[1], n[3])};
  if (box.right <= box.left || box.top <= box.bottom) return std::nullopt;
  return box;
}

std::optional<PageFrame::Box> overlap(const PageFrame::Box& a, const PageFrame::Box& b) {
  PageFrame::Box box{std::max(a.left, b.left), std::max(a.bottom, b.bottom),
                     std::min(a.right, b.right), std::min(a.top, b.top)};
  if (box.right <= box.left || box.top <= box.bottom) return std::nullopt;
  return box;
}

// /Rotate must be a multiple of 90; viewers show the page upright otherwise.
int read_rotation(QPDFObjectHandle value) {
  if (!value.isNumber()) return 0;
  double degrees = value.getNumericValue();
  if (!std::isfinite(degrees) || std::fmod(degrees, 90.0) != 0) return 0;
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) degrees += 360.0;
  return static_cast<int>(degrees);
}

}  // namespace

Result<PageFrame> read_page_frame(QPDFPageObjectHelper& page) {
  auto media = read_box(page.getAttribute("/MediaBox", false));
  if (!media) return fail("no readable media box");
  auto crop = read_box(page.getAttribute("/CropBox", false));
  auto shown = crop ? overlap(*crop, *media) : std::nullopt;
  return PageFrame(shown.value_or(*media), read_rotation(page.getAttribute("/Rotate", false)));
}

}  // namespace kest
