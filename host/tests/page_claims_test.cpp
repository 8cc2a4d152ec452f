// The pages that several extractor processes share: each page to one of them, once, and a
// search's start page next, whoever asks.
#include "services/text_extraction/page_claims.h"

#include <gtest/gtest.h>

#include <vector>

namespace kest {
namespace {

using PageRun = std::pair<int, int>;

TEST(PageClaims, TwoWorkersShareEveryPageOnceAndJumpToTheSearchesStart) {
  // Two workers take turns at runs of 8 of 100 pages, pages 40–44 already kept; searches start
  // at page 70 after the third claim and at page 20 (inside the runs handed out) after the sixth.
  PageClaims claims(100);
  for (int page = 40; page <= 44; ++page) claims.keep(page);
  std::vector<int> owner(101, -1);
  std::vector<PageRun> runs;
  for (int turn = 0; auto run = claims.claim(8); ++turn) {
    runs.push_back(*run);
    for (int page = run->first; page <= run->second; ++page) {
      EXPECT_EQ(owner[page], -1) << "page " << page << " handed out twice";
      owner[page] = turn % 2;
    }
    if (turn == 2) claims.go(70);
    if (turn == 5) claims.go(20);
  }
  for (int page = 1; page <= 100; ++page) {
    EXPECT_EQ(owner[page] == -1, page >= 40 && page <= 44) << "page " << page;
  }
  EXPECT_TRUE(claims.exhausted());
  ASSERT_GE(runs.size(), 7u);
  EXPECT_EQ(runs[3], PageRun(70, 77));  // the first claim after the search starts from its page
  // Page 20 was handed out already: the next claim goes on from the first page after it not yet
  // handed out.
  EXPECT_EQ(runs[6], PageRun(25, 32));
  EXPECT_EQ(runs[7], PageRun(33, 39));   // a run ends before a kept page
  EXPECT_EQ(runs[8], PageRun(45, 52));
}

TEST(PageClaims, RunsStopAtTheEndAndWrapToThePagesBefore) {
  struct Case {
    int count;
    int go;
    int most;
    std::vector<PageRun> runs;
  };
  const Case cases[] = {
      {10, 7, 3, {{7, 9}, {10, 10}, {1, 3}, {4, 6}}},
      {5, 1, 10, {{1, 5}}},
      {3, 3, 1, {{3, 3}, {1, 1}, {2, 2}}},
      {4, 9, 2, {{1, 2}, {3, 4}}},  // a start past the end is ignored
      {4, 0, 2, {{1, 2}, {3, 4}}},
      {0, 1, 2, {}},
  };
  for (const auto& c : cases) {
    PageClaims claims(c.count);
    claims.go(c.go);
    std::vector<PageRun> runs;
    while (auto run = claims.claim(c.most)) runs.push_back(*run);
    EXPECT_EQ(runs, c.runs) << c.count << " pages from " << c.go << " by " << c.most;
    EXPECT_TRUE(claims.exhausted());
  }
}

TEST(PageClaims, ASearchsProcessTakesOverPagesHandedOutButNotGiven) {
  // 20 pages: a background process holds 1–4 (page 2 given) and 5–8; the search starts at 3.
  PageClaims claims(20);
  EXPECT_EQ(claims.claim(4), PageRun(1, 4));
  EXPECT_EQ(claims.claim(4), PageRun(5, 8));
  claims.given(2);
  claims.go(3);
  EXPECT_EQ(claims.take(4), PageRun(3, 6));
  EXPECT_EQ(claims.take(4), PageRun(7, 10));
  // Background claims go on after the pages taken; a page is never taken twice.
  EXPECT_EQ(claims.claim(4), PageRun(11, 14));
  claims.go(1);
  EXPECT_EQ(claims.take(4), PageRun(1, 1));   // page 2 was given
  EXPECT_EQ(claims.take(8), PageRun(11, 18));  // 3–10 taken already, 11–14 only claimed
  EXPECT_EQ(claims.claim(4), PageRun(19, 20));
  EXPECT_TRUE(claims.exhausted());
  EXPECT_FALSE(claims.settled());  // 19 and 20 are still only with the background process
  claims.given(19);
  EXPECT_EQ(claims.take(2), PageRun(20, 20));
  EXPECT_TRUE(claims.settled());
  EXPECT_EQ(claims.take(2), std::nullopt);
}

}  // namespace
}  // namespace kest
