#include "services/text_extraction/page_claims.h"

#include <algorithm>

namespace kest {

PageClaims::PageClaims(int count)
    : claimed_(static_cast<std::size_t>(std::max(count, 0)) + 1, false), left_(std::max(count, 0)) {}

void PageClaims::keep(int page) {
  if (page < 1 || page > count() || claimed_[static_cast<std::size_t>(page)]) return;
  claimed_[static_cast<std::size_t>(page)] = true;
  --left_;
}

void PageClaims::go(int page) {
  if (page >= 1 && page <= count()) cursor_ = page;
}

std::optional<std::pair<int, int>> PageClaims::claim(int most) {
  if (left_ == 0 || most < 1) return std::nullopt;
  const int pages = count();
  int first = cursor_;
  while (claimed_[static_cast<std::size_t>(first)]) first = first % pages + 1;
  int last = first;
  keep(first);
  while (last - first + 1 < most && last < pages && !claimed_[static_cast<std::size_t>(last + 1)]) {
    keep(++last);
  }
  cursor_ = last % pages + 1;
  return std::make_pair(first, last);
}

}  // namespace kest
