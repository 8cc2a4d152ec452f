// "textIndex.open/store/search": the text of the open document's pages, kept in the database
// and scanned here, so that a search of an indexed file never waits for text extraction.
#pragma once

#include <memory>

#include "bridge/host_environment.h"
#include "bridge/service.h"

namespace kest {

std::unique_ptr<Service> make_text_index_service(HostEnvironment& env);

}  // namespace kest
