/*
 * Tracks one state per page and hands out runs of neighbouring pages from a moving cursor. Every
 * change goes through set, which keeps the two counters equal to the number of free and claimed
 * pages. claim and take test those counters before they search, and nothing here locks, so callers
 * sharing an object must serialize their calls.
 */
#include "services/text_extraction/page_claims.h"

#include <algorithm>

namespace kest {

PageClaims::PageClaims(int count)
    : state_(static_cast<std::size_t>(std::max(count, 0)) + 1, State::kFree), free_(std::max(count, 0)) {}

void PageClaims::set(int page, State state) {
  State& now = state_[static_cast<std::size_t>(page)];
  // The old state is counted out and the new one in, so setting a page to the state it already has
  // changes nothing.
  free_ -= now == State::kFree;
  waiting_ -= now == State::kClaimed;
  now = state;
  free_ += now == State::kFree;
  waiting_ += now == State::kClaimed;
}

void PageClaims::keep(int page) {
  if (page >= 1 && page <= count() && state_[static_cast<std::size_t>(page)] == State::kFree) set(page, State::kDone);
}

void PageClaims::given(int page) {
  if (page >= 1 && page <= count()) set(page, State::kDone);
}

void PageClaims::go(int page) {
  if (page >= 1 && page <= count()) cursor_ = page;
}

std::optional<std::pair<int, int>> PageClaims::claim(int most) {
  if (exhausted()) return std::nullopt;
  return run_from_cursor(most, false);
}

std::optional<std::pair<int, int>> PageClaims::take(int most) {
  if (settled()) return std::nullopt;
  return run_from_cursor(most, true);
}

std::optional<std::pair<int, int>> PageClaims::run_from_cursor(int most, bool taking) {
  if (most < 1) return std::nullopt;
  const auto open = [&](int page) {
    const State state = state_[static_cast<std::size_t>(page)];
    return state == State::kFree || (taking && state == State::kClaimed);
  };
  const int pages = count();
  // The search wraps round and has no other stop: it ends only because claim and take have made
  // sure an open page exists.
  int first = cursor_;
  while (!open(first)) first = first % pages + 1;
  const State mark = taking ? State::kTaken : State::kClaimed;
  int last = first;
  set(first, mark);
  while (last - first + 1 < most && last < pages && open(last + 1)) set(++last, mark);
  // A run never wraps. With 10 pages, the cursor at 9 and `most` 4, it is 9 to 10, and the cursor
  // becomes 10 % 10 + 1 = 1.
  cursor_ = last % pages + 1;
  return std::make_pair(first, last);
}

}  // namespace kest
