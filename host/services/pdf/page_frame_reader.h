// The frame of a PDF page, read from its boxes and rotation.
#pragma once

#include "core/result.h"
#include "services/pdf/page_frame.h"
#include "services/pdf/qpdf_api.h"

namespace kest {

// Media box, crop box and rotation may each be inherited from the page tree.
// The frame is the crop box where it overlaps the media box, else the media box,
// as viewers show the page. Fails when the media box is missing or not a
// rectangle of finite numbers with an area.
Result<PageFrame> read_page_frame(QPDFPageObjectHelper& page);

}  // namespace kest
