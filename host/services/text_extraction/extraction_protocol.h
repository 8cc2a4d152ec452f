// What the host and the text extractor's process hand each other.
//
// The host writes commands, one a line, to the extractor's descriptor 0:
//   "skip A B"  pages A to B are kept already: never extract them
//   "go N"    go on from page N (1-based), wrapping round: a search needs it first
// Closing the descriptor stops the extractor. The extractor writes to descriptor 1, first
// "pages COUNT\n" once the document is open, then for each page "PAGE BYTES\n" and that many
// bytes of folded UTF-8 text, and exits when every page has been written.
#pragma once

namespace kest::text_extraction {

inline constexpr int kCommandFd = 0;
inline constexpr int kOutputFd = 1;
inline constexpr int kDocumentFd = 3;

inline constexpr const char* kProgram = "kest-text-extractor";

}  // namespace kest::text_extraction
