// The image service of the page: pictures the web view cannot decode by itself.
#pragma once

#include <memory>

#include "bridge/host_environment.h"
#include "bridge/service.h"

namespace kest {

// "image.decodeTiff" {input, output}: takes the TIFF file the page holds under
// the transfer key `input`, decodes its first page with libtiff on the task
// pool, and hands back a PNG of it under the key `output`; replies
// {width, height, size}. A damaged, unsupported or oversized file fails with
// the text the page shows the user.
// "image.previewPng" {path, maxWidth, maxHeight, minPixels?, output}: reads the
// granted PNG file on the task pool and hands back, under `output`, its picture
// shrunk by a whole divisor to fit maxWidth × maxHeight, as raw straight RGBA
// rows; replies {width, height, previewWidth, previewHeight} (the first two of
// the full picture). A picture of no more than minPixels gets no preview
// (previewWidth and previewHeight 0, nothing handed over).
std::unique_ptr<Service> make_image_service(HostEnvironment& env);

}  // namespace kest
