// Which pages of a document are still to be handed to an extractor process. Several processes
// share one document's pages: each page goes to exactly one of them, in runs of neighbouring
// pages from where a search needs text first, wrapping round to the pages before it.
#pragma once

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
  bool exhausted() const { return left_ == 0; }
  int count() const { return static_cast<int>(claimed_.size()) - 1; }

 private:
  std::vector<bool> claimed_;  // by page number; [0] unused
  int left_;
  int cursor_ = 1;
};

}  // namespace kest
