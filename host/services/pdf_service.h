// The pdf service of the page: the annotated PDF export's writer.
#pragma once

#include <memory>

#include "bridge/host_environment.h"
#include "bridge/service.h"

namespace kest {

// "pdf.annotate" {input, output, marks}: takes the document the page holds
// under the transfer key `input`, paints `marks` (annotation records) into a
// copy of it and hands the new document back under the key `output`; replies
// {size} with its length in bytes. Failures (an encrypted or unreadable
// document, malformed marks, a page that cannot move the bytes) are error texts.
std::unique_ptr<Service> make_pdf_service(HostEnvironment& env);

}  // namespace kest
