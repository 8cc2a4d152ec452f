// Counting a query's occurrences in the stored, already folded text of a document's pages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// Occurrences of the folded `needle` in folded `text`, leftmost first and never overlapping: the
// page counts the matches it places the same way, so the n-th match of a page means the same on
// both sides. A hyphen that ended a line (kLineEndHyphen) matches a hyphen of the needle, or
// nothing; a match never starts on one it skips.
std::size_t count_occurrences(std::string_view text, std::string_view needle);

// (page, count) for each of `pages` (1-based) whose text holds `needle`, in the order given.
// Pages not stored yet (empty optionals) are skipped.
std::vector<std::pair<int, std::size_t>> count_matches(
    const std::vector<std::optional<std::string>>& texts, const std::vector<int>& pages,
    std::string_view needle);

}  // namespace kest
