// Painting marks into the pages of one document as ordinary page content.
#pragma once

#include <map>
#include <vector>

#include "services/pdf/mark_content.h"
#include "services/pdf/paint_items.h"
#include "services/pdf/qpdf_api.h"

namespace kest {

class MarkOverlay {
 public:
  explicit MarkOverlay(QPDF& pdf);

  // Puts the page's existing content between a stream holding only `q` and one
  // holding only `Q`, so the marks start from the page's initial graphics
  // state whatever the content leaves behind, then appends one stream painting
  // `items`. A page without content receives just that stream. The graphics
  // states the items select go into the page's own resources under names that
  // no existing resource uses; inherited or shared resources are copied first,
  // so other pages are left as they were.
  void paint(QPDFPageObjectHelper& page, const std::vector<PaintItem>& items);

 private:
  QPDFObjectHandle graphics_state(const AlphaState& state);
  std::map<AlphaState, std::string> add_graphics_states(QPDFPageObjectHelper& page,
                                                        const std::vector<PaintItem>& items);

  QPDF& pdf_;
  // Shared by every marked page, like the graphics-state dictionaries.
  QPDFObjectHandle save_stream_;
  QPDFObjectHandle restore_stream_;
  std::map<AlphaState, QPDFObjectHandle> states_;
};

}  // namespace kest
