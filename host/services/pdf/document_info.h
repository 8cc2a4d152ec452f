// The document information dictionary of an exported PDF.
#pragma once

#include <chrono>
#include <string>

#include "services/pdf/qpdf_api.h"

namespace kest {

// "D:YYYYMMDDHHmmSSZ": a PDF date string in universal time.
std::string pdf_date(std::chrono::system_clock::time_point time);

// Sets /Producer to `software` and /ModDate to `now`; sets /Creator and
// /CreationDate the same way only where the document has none. Makes the
// dictionary when the trailer has none (or something else in its place).
void stamp_document_info(QPDF& pdf, const std::string& software,
                         std::chrono::system_clock::time_point now);

}  // namespace kest
