// Which pages of a document are still to be handed to an extractor process. Several processes
// share one document's pages: each page goes to one of them, in runs of neighbouring pages from
// where a search needs text first, wrapping round to the pages before it. The process working
// for a waiting search may also take over pages handed to a background one that has not given
// them yet: on a busy machine that one may wait long for the processor.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kest {

class PageClaims {
 public:
  // Pages 1 to `count`, none handed out yet.
  explicit PageClaims(int count);

  // The page has its text already: it is never handed out.
  void keep(int page);
  // The runs handed out next start from `page` (a page out of range is ignored).
  void go(int page);
  // Up to `most` neighbouring pages not handed out yet, as [first, last], from the place of the
  // last claim or `go` on; none once every page has been handed out.
  std::optional<std::pair<int, int>> claim(int most);
  // As `claim`, but the run may also hold pages handed out by `claim` and not yet given; each page
  // is taken over at most once.
  std::optional<std::pair<int, int>> take(int most);
  // A page was given: it is never taken over.
  void given(int page);
  // Every page has been handed out by `claim` or `take`.
  bool exhausted() const { return free_ == 0; }
  // Nothing is left for `take` either.
  bool settled() const { return free_ + waiting_ == 0; }
  int count() const { return static_cast<int>(state_.size()) - 1; }

 private:
  enum class State : std::uint8_t { kFree, kClaimed, kTaken, kDone };

  std::optional<std::pair<int, int>> run_from_cursor(int most, bool taking);
  void set(int page, State state);

  std::vector<State> state_;  // by page number; [0] unused
  int free_;                  // pages in kFree
  int waiting_ = 0;           // pages in kClaimed
  int cursor_ = 1;
};

}  // namespace kest
