// The trailer's /ID of a PDF, read from the bytes at the end of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kest {

// The two halves of a document's /ID, as lower-case hexadecimal.
struct PdfTrailerId {
  std::string permanent;  // set when the document was first written
  std::string changing;   // replaced by writers on every save
};

// How many bytes from the end of a file are searched: the last trailer (or the
// cross-reference stream's dictionary that stands for it) lies within them.
inline constexpr std::size_t kPdfTrailerTail = 64 * 1024;

// The /ID of the last trailer found in `tail`, when it is written as an array of
// two hexadecimal strings (what writers use); nothing otherwise. Never throws:
// the bytes come from any file the user opened.
std::optional<PdfTrailerId> find_pdf_trailer_id(std::string_view tail);

}  // namespace kest
