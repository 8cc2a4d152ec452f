// Page text folded for matching: case, diacritics and compatibility forms dropped, white space
// runs made one space, and a word hyphenated at a line end joined again. The page folds its text
// layer and the query by the same rules (ui/viewer/find/foldText.ts), so that the k-th match of
// a page means the same in the host's stored text and on the page.
#pragma once

#include <string>
#include <string_view>

namespace kest {

// Stored text is tagged with this; a change to the rules must raise it (and the page's), so
// that text folded the old way is extracted again.
inline constexpr int kTextFoldVersion = 2;

// Stands where a hyphen ended a line after a letter: "hyphen-" + line end + "ation" is stored as
// "hyphen\u00ADation", which matches both "hyphenation" and "hyphen-ation". A real soft hyphen
// is invisible and never stored, so the mark cannot come from the page's own text.
inline constexpr std::string_view kLineEndHyphen = "\xC2\xAD";

// Folds a page's UTF-8 text whose lines end with '\n' (as poppler gives it).
std::string fold_page_text(std::string_view text);

}  // namespace kest
