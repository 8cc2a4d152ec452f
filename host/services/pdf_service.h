// The pdf service of the page: the annotated PDF export's writer.
#pragma once

#include <memory>

#include "bridge/host_environment.h"
#include "bridge/service.h"
#include "services/pdf_child_process.h"

namespace kest {

// "pdf.annotate" {input, output, marks, form?}: takes the document the page holds
// under the transfer key `input`, paints `marks` (annotation records) into a
// copy of it (or, with form "annotations", adds them as standard annotations) and hands the new document back under the key `output`; replies
// {size} with its length in bytes. Failures (an encrypted or unreadable
// document, malformed marks, a page that cannot move the bytes, a writer that
// stopped) are error texts.
//
// The writing happens in a process of its own (kest-pdf-writer, found beside
// the running binary or where installation puts it), so that a hostile
// document cannot take the host down with it.
std::unique_ptr<Service> make_pdf_service(HostEnvironment& env);

// The same service running `writer` as the writer's process.
std::unique_ptr<Service> make_pdf_service_with_writer(HostEnvironment& env, PdfChildCommand writer);

}  // namespace kest
