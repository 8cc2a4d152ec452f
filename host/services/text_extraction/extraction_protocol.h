// What the host and the text extractor's process hand each other.
//
// The host writes commands, one a line, to the extractor's descriptor 0:
//   "do A B"  extract pages A to B (1-based), after the pages asked for before
// Closing its end of the descriptor means no more pages will be asked for: the extractor exits
// once it has written those it was given. The extractor writes to descriptor 1, first
// "pages COUNT\n" once the document is open, then for each page asked for "PAGE BYTES\n" and that
// many bytes of folded UTF-8 text (none for a page the document does not have).
#pragma once

namespace kest::text_extraction {

inline constexpr int kCommandFd = 0;
inline constexpr int kOutputFd = 1;
inline constexpr int kDocumentFd = 3;

inline constexpr const char* kProgram = "kest-text-extractor";

}  // namespace kest::text_extraction
