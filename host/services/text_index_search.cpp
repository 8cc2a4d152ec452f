// A plain scan: the text was folded (case, diacritics, white space, hyphenated line ends) before
// it was stored, so matching here is byte for byte but for the line-end hyphens.
#include "services/text_index_search.h"

#include <cstring>

#include "services/text_extraction/text_folding.h"

namespace kest {

namespace {

bool line_end_hyphen_at(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at] == kLineEndHyphen[0] && text[at + 1] == kLineEndHyphen[1];
}

// Where a match of `needle` starting at `start` ends in `text`, or npos.
std::size_t match_end(std::string_view text, std::size_t start, std::string_view needle) {
  std::size_t at = start;
  for (std::size_t i = 0; i < needle.size();) {
    if (line_end_hyphen_at(text, at)) {
      if (needle[i] == '-') ++i;
      else if (at == start) return std::string_view::npos;
      at += kLineEndHyphen.size();
      continue;
    }
    if (at >= text.size() || text[at] != needle[i]) return std::string_view::npos;
    ++at;
    ++i;
  }
  return at;
}

}  // namespace

std::size_t count_occurrences(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  // A leading hyphen may stand on a line-end hyphen, whose first byte differs.
  const bool any_start = needle[0] == '-';
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (!any_start) {
      const void* found = std::memchr(text.data() + at, needle[0], text.size() - at);
      if (found == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    }
    const std::size_t end = match_end(text, at, needle);
    if (end == std::string_view::npos) {
      ++at;
    } else {
      ++count;
      at = end;
    }
  }
  return count;
}

std::vector<std::pair<int, std::size_t>> count_matches(
    const std::vector<std::optional<std::string>>& texts, const std::vector<int>& pages,
    std::string_view needle) {
  std::vector<std::pair<int, std::size_t>> found;
  for (const int page : pages) {
    if (page < 1 || static_cast<std::size_t>(page) > texts.size()) continue;
    const auto& text = texts[static_cast<std::size_t>(page - 1)];
    if (!text) continue;
    if (auto n = count_occurrences(*text, needle); n > 0) found.emplace_back(page, n);
  }
  return found;
}

}  // namespace kest
