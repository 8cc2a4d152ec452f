// The text index as the page uses it: counting, keys by file version, storage across runs.
#include "services/text_index_search.h"
#include "services/text_index_service.h"
#include "services/text_index_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::call;
using test::error_of;

TEST(TextIndexCount, CountsLeftmostOccurrencesWithoutOverlap) {
  struct Case {
    const char* text;
    const char* needle;
    std::size_t count;
  };
  const Case cases[] = {
      {"the cat and the hat", "the", 2},
      {"aaaa", "aa", 2},  // never overlapping: the page places them the same way
      {"aaa", "aa", 1},
      {"", "a", 0},
      {"abc", "", 0},
      {"ab", "abc", 0},
      {"caf\xc3\xa9 cafe", "cafe", 1},  // folded text only: "café" was stored as "cafe"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count_occurrences(c.text, c.needle), c.count) << c.text << " / " << c.needle;
  }
}

TEST(TextIndexCount, SkipsPagesNotStoredYet) {
  std::vector<std::optional<std::string>> pages{"fox fox", std::nullopt, "no", "a fox"};
  auto found = count_matches(pages, "fox");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (std::pair<int, std::size_t>{1, 2}));
  EXPECT_EQ(found[1], (std::pair<int, std::size_t>{4, 1}));
}

class TextIndexServiceTest : public ::testing::Test {
 protected:
  std::string document(const std::string& name, const std::string& bytes = "%PDF-1.4 x") {
    auto path = dir / name;
    test::write_text(path, bytes);
    granted.grant(path.string());
    return path.string();
  }
  Result<Json> open(const std::string& path, int pages, int fold = 1) {
    return call(*service, "open", {{"path", path}, {"pageCount", pages}, {"foldVersion", fold}});
  }
  Result<Json> search(std::int64_t index, const std::string& query) {
    return call(*service, "search", {{"index", index}, {"query", query}});
  }

  test::TempDir dir;
  std::filesystem::path config = dir.path() / "config/com.kest.app";
  GrantedPaths granted{config};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, config};
  std::unique_ptr<Service> service = make_text_index_service(env);
};

TEST_F(TextIndexServiceTest, StoredPagesAreSearchedAndSurviveTheNextRun) {
  auto path = document("manual.pdf");
  auto opened = open(path, 3);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value()["stored"], Json::array());
  const auto index = opened.value()["index"].get<std::int64_t>();

  auto stored = call(*service, "store",
                     {{"index", index}, {"pages", {{1, "the fox"}, {3, "fox and fox"}}}});
  ASSERT_TRUE(stored.ok()) << stored.error();
  EXPECT_EQ(search(index, "fox").value()["matches"], Json::parse("[[1,1],[3,2]]"));
  EXPECT_EQ(search(index, "wolf").value()["matches"], Json::array());

  // A new run of the host finds the same text for the same file without extracting it again.
  service = make_text_index_service(env);
  auto again = open(path, 3);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value()["stored"], Json::parse("[1,3]"));
  EXPECT_EQ(search(again.value()["index"].get<std::int64_t>(), "fox").value()["matches"],
            Json::parse("[[1,1],[3,2]]"));
}

TEST_F(TextIndexServiceTest, AChangedFileOrFoldingStartsAfresh) {
  auto path = document("notes.pdf");
  auto first = open(path, 2);
  ASSERT_TRUE(first.ok()) << first.error();
  const auto index = first.value()["index"].get<std::int64_t>();
  ASSERT_TRUE(call(*service, "store", {{"index", index}, {"pages", {{1, "old words"}}}}).ok());

  EXPECT_EQ(open(path, 2, 2).value()["stored"], Json::array()) << "text folded another way";

  document("notes.pdf", "%PDF-1.4 a longer, changed file");
  auto changed = open(path, 2);
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_EQ(changed.value()["stored"], Json::array());
  EXPECT_NE(changed.value()["index"].get<std::int64_t>(), index);
  // The old version's text is gone from the database, not only from this answer.
  auto store = TextIndexStore::open(config / "kest.db");
  ASSERT_TRUE(store.ok());
  auto old = store.value().pages(index, 2);
  ASSERT_TRUE(old.ok());
  EXPECT_FALSE(old.value()[0].has_value());
}

TEST_F(TextIndexServiceTest, RefusesWhatThePageMayNotAskFor) {
  auto path = document("book.pdf");
  auto outside = dir / "never-opened.pdf";
  test::write_text(outside, "%PDF");
  EXPECT_EQ(error_of(open(outside.string(), 1)), "forbidden path: " + outside.string());

  auto opened = open(path, 2);
  ASSERT_TRUE(opened.ok()) << opened.error();
  const auto index = opened.value()["index"].get<std::int64_t>();
  struct Case {
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"index", index}, {"pages", {{3, "beyond the last page"}}}},
       "invalid arguments for textIndex.store: page is out of range"},
      {{{"index", index}, {"pages", {{0, "before the first"}}}},
       "invalid arguments for textIndex.store: page is out of range"},
      {{{"index", index}, {"pages", {{1, 5}}}},
       "invalid arguments for textIndex.store: each page must be [page, text]"},
      {{{"index", 9999}, {"pages", Json::array()}}, "text index 9999 is not open"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call(*service, "store", c.args)), c.error);
  EXPECT_EQ(error_of(open(path, 0)), "invalid arguments for textIndex.open: pageCount is out of range");
  EXPECT_EQ(search(index, "anything").value()["matches"], Json::array()) << "nothing was stored";
}

}  // namespace
}  // namespace kest
