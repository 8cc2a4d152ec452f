// A plain scan: the text was folded (case, diacritics, white space, hyphenated line ends) by the
// page before it was stored, so matching here is byte for byte.
#include "services/text_index_search.h"

#include <algorithm>
#include <functional>

namespace kest {

std::size_t count_occurrences(std::string_view text, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  std::size_t count = 0;
  auto from = text.begin();
  for (;;) {
    auto found = std::search(from, text.end(), searcher);
    if (found == text.end()) return count;
    ++count;
    from = found + static_cast<std::ptrdiff_t>(needle.size());
  }
}

std::vector<std::pair<int, std::size_t>> count_matches(
    const std::vector<std::optional<std::string>>& pages, std::string_view needle) {
  std::vector<std::pair<int, std::size_t>> found;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i]) continue;
    if (auto n = count_occurrences(*pages[i], needle); n > 0) {
      found.emplace_back(static_cast<int>(i + 1), n);
    }
  }
  return found;
}

}  // namespace kest
