// Counting a query's occurrences in the stored, already folded text of a document's pages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// Occurrences of `needle` in `text`, leftmost first and never overlapping: the page counts the
// matches it places the same way, so the n-th match of a page means the same on both sides.
std::size_t count_occurrences(std::string_view text, std::string_view needle);

// (page, count) for every stored page (1-based) that holds `needle`, in page order. Pages not
// stored yet (empty optionals) are skipped.
std::vector<std::pair<int, std::size_t>> count_matches(
    const std::vector<std::optional<std::string>>& pages, std::string_view needle);

}  // namespace kest
