// "textIndex.open/search": the text of the open document's pages, extracted in the host's own
// extractor process, kept in the database and scanned here, so that a search of an indexed file
// never waits for text extraction.
#pragma once

#include <memory>
#include <optional>

#include "bridge/host_environment.h"
#include "bridge/service.h"
#include "services/pdf_child_process.h"

namespace kest {

std::unique_ptr<Service> make_text_index_service(HostEnvironment& env);
// With a given extractor program (tests); none leaves the index to the pages already stored.
std::unique_ptr<Service> make_text_index_service_with_extractor(
    HostEnvironment& env, std::optional<PdfChildCommand> extractor);

}  // namespace kest
