// The text index as the page uses it: folding, counting, extraction in the extractor's process,
// keys by file content, storage across runs.
#include "services/text_extraction/text_folding.h"
#include "services/text_index_search.h"
#include "services/text_index_service.h"
#include "services/text_index_store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/hostile_pdfs.h"
#include "tests/pdf_fixtures.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::call;
using test::error_of;

TEST(TextFolding, FoldsAsThePageFoldsItsTextLayer) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"The Quick\nBrown  fox", "the quick brown fox"},
      {"  lead\ntrail  \n", "lead trail"},
      {"Caf\xc3\xa9 \xc3\x85ngstr\xc3\xb6m", "cafe angstrom"},     // diacritics go
      {"\xef\xac\x81nal \xe2\x84\xab", "final a"},                  // "ﬁnal Å": compatibility forms
      {"the hyphen-\nation works", "the hyphen\xc2\xad" "ation works"},  // a line-end hyphen, kept as a mark
      {"hyphen\xc2\xad\nation", "hyphenation"},                    // a soft hyphen at a line end joins
      {"in\xc2\xadvisible", "invisible"},                          // and is invisible inside a line
      {"1990-\n2000", "1990-2000"},                                // a dash between numbers stays
      {"a -\nb", "a - b"},                                         // a dash after a space stays a dash
      {"\n\nx", "x"},
      {"bad \xff byte", "bad byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(fold_page_text(c.text), c.folded) << c.text;
}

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
      // A word hyphenated at a line end is found with and without its hyphen.
      {"the hyphen\xc2\xad" "ation works", "hyphenation", 1},
      {"the hyphen\xc2\xad" "ation works", "hyphen-ation", 1},
      {"well\xc2\xad" "known", "well-known", 1},
      {"hyphen\xc2\xad" "ation", "ation", 1},  // never from the mark it skips
      {"a well-known word", "wellknown", 0},   // a hyphen inside a line is a real one
      {"x\xc2\xad" "y", "-y", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count_occurrences(c.text, c.needle), c.count) << c.text << " / " << c.needle;
  }
}

// A PDF whose pages hold these lines of text, in Helvetica.
std::string text_pdf(const std::vector<std::vector<std::string>>& pages) {
  test::FixtureDocument document;
  document.pages.clear();
  for (const auto& lines : pages) {
    std::string content = "BT /F1 20 Tf 72 700 Td 24 TL";
    for (const auto& line : lines) content += " (" + line + ") Tj T*";
    content += " ET";
    document.pages.push_back(test::FixturePage{
        .attributes = "/MediaBox [0 0 612 792] /Resources << /Font << /F1 << /Type /Font "
                      "/Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>",
        .contents = {content}});
  }
  return test::build_pdf(document);
}

class TextIndexServiceTest : public ::testing::Test {
 protected:
  std::string document(const std::string& name, const std::string& bytes) {
    auto path = dir / name;
    test::write_text(path, bytes);
    granted.grant(path.string());
    return path.string();
  }
  Result<Json> open(const std::string& path, int pages) {
    return call(*service, "open", {{"path", path}, {"pageCount", pages}});
  }
  // Every answer of one search, followed to its end, in page order: all matches, and every page
  // counted (once each, unless a page repeats).
  struct Found {
    Json matches = Json::array();
    std::vector<int> pages;
  };
  Found search(std::int64_t index, const std::string& query, int from = 1) {
    Found found;
    for (std::int64_t after = 0;;) {
      auto answer = call(*service, "search", {{"index", index}, {"query", query}, {"from", from}, {"after", after}});
      if (!answer.ok()) {
        ADD_FAILURE() << answer.error();
        return found;
      }
      for (const auto& match : answer.value()["matches"]) found.matches.push_back(match);
      for (const auto& run : answer.value()["pages"]) {
        for (int page = run[0].get<int>(); page <= run[1].get<int>(); ++page) found.pages.push_back(page);
      }
      if (answer.value()["complete"].get<bool>()) {
        std::vector<Json> matches = found.matches;
        std::sort(matches.begin(), matches.end(), [](const Json& a, const Json& b) { return a[0] < b[0]; });
        found.matches = matches;
        std::sort(found.pages.begin(), found.pages.end());
        return found;
      }
      after = answer.value()["next"].get<std::int64_t>();
    }
  }
  std::unique_ptr<Service> with_extractor(std::filesystem::path program) {
    return make_text_index_service_with_extractor(env, PdfChildCommand{.program = std::move(program)});
  }

  test::TempDir dir;
  std::filesystem::path config = dir.path() / "config/com.kest.app";
  GrantedPaths granted{config};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, config};
  std::unique_ptr<Service> service = with_extractor(KEST_TEST_TEXT_EXTRACTOR);
};

TEST_F(TextIndexServiceTest, ExtractsSearchesAndKeepsTheTextForTheNextRun) {
  const std::string pdf = text_pdf({{"The fox and the Hyphen-", "ation of Caf\xe9"},
                                    {"nothing here"},
                                    {"fox, fox", "a well-", "known fox"}});
  auto path = document("manual.pdf", pdf);
  auto opened = open(path, 3);
  ASSERT_TRUE(opened.ok()) << opened.error();
  const auto index = opened.value()["index"].get<std::int64_t>();

  // From page 2, every page is counted exactly once, whatever order the text came in.
  auto fox = search(index, "fox", 2);
  EXPECT_EQ(fox.matches, Json::parse("[[1,1],[3,3]]"));
  EXPECT_EQ(fox.pages, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(search(index, "hyphenation").matches, Json::parse("[[1,1]]"));
  EXPECT_EQ(search(index, "hyphen-ation of cafe").matches, Json::parse("[[1,1]]"));
  EXPECT_EQ(search(index, "well-known fox").matches, Json::parse("[[3,1]]"));
  EXPECT_EQ(search(index, "wolf").matches, Json::array());

  // The next run, and a copy of the file elsewhere, find the same text without extracting it:
  // no extractor at all, and every page is there at once.
  service = make_text_index_service_with_extractor(env, std::nullopt);
  auto copy = document("copy of manual.pdf", pdf);
  for (const auto& again : {path, copy}) {
    auto reopened = open(again, 3);
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_TRUE(reopened.value()["complete"].get<bool>()) << again;
    EXPECT_EQ(search(reopened.value()["index"].get<std::int64_t>(), "hyphenation").matches,
              Json::parse("[[1,1]]"));
  }
}

TEST_F(TextIndexServiceTest, ALongDocumentSharedByTheExtractorsHasEveryPageOnce) {
  // Enough pages for every extractor process to get some, the search starting in the middle.
  std::vector<std::vector<std::string>> pages;
  for (int page = 1; page <= 60; ++page) {
    pages.push_back({page == 7 || page == 45 ? "a fox on page " + std::to_string(page) : "page " + std::to_string(page)});
  }
  auto opened = open(document("long.pdf", text_pdf(pages)), 60);
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto found = search(opened.value()["index"].get<std::int64_t>(), "fox", 40);
  EXPECT_EQ(found.matches, Json::parse("[[7,1],[45,1]]"));
  std::vector<int> every(60);
  for (int page = 1; page <= 60; ++page) every[page - 1] = page;
  EXPECT_EQ(found.pages, every);
}

// The processes of this one, by their parent's number in /proc.
std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // After the name: state, then the parent's number.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) children.push_back(std::stoi(entry.path().filename()));
  }
  return children;
}

TEST_F(TextIndexServiceTest, ASearchIsAnsweredWhileTheBackgroundExtractionGetsNoTime) {
  // The background processes stand for a machine busy with other work: they are stopped as soon
  // as the index opens, holding the first pages they were asked for. A search the reader waits
  // for far ahead of them is answered, and one from the first page goes through every page,
  // those held included.
  std::vector<std::vector<std::string>> pages;
  for (int page = 1; page <= 1000; ++page) {
    pages.push_back({page == 3 || page == 900 ? "the needle" : "page " + std::to_string(page)});
  }
  auto opened = open(document("busy.pdf", text_pdf(pages)), 1000);
  ASSERT_TRUE(opened.ok()) << opened.error();
  const auto background = child_processes();
  ASSERT_FALSE(background.empty());
  for (pid_t pid : background) ::kill(pid, SIGSTOP);
  const auto index = opened.value()["index"].get<std::int64_t>();
  // A search nobody waits for (only its count grows) does not hurry the extraction. Pages given
  // before the processes stopped are answered at once; the next call waits for more.
  const auto count_from = [&](std::int64_t after) {
    return std::make_unique<test::PendingCall>(
        *service, "search", Json{{"index", index}, {"query", "needle"}, {"from", 900}, {"after", after}, {"waited", false}});
  };
  auto counting = count_from(0);
  test::run_main_until([&] { return counting->answered(); }, std::chrono::milliseconds(200));
  if (counting->answered()) counting = count_from(counting->wait().value()["next"].get<std::int64_t>());
  test::run_main_until([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(counting->answered());
  auto ahead = call(*service, "search", {{"index", index}, {"query", "needle"}, {"from", 900}, {"after", 0}});
  auto whole = search(index, "needle", 1);
  for (pid_t pid : background) ::kill(pid, SIGCONT);
  ASSERT_TRUE(ahead.ok()) << ahead.error();
  EXPECT_EQ(ahead.value()["matches"], Json::parse("[[900,1]]"));
  EXPECT_TRUE(counting->wait().ok());
  EXPECT_EQ(whole.matches, Json::parse("[[3,1],[900,1]]"));
  EXPECT_EQ(whole.pages.size(), 1000u);
}

TEST_F(TextIndexServiceTest, AChangedFileStartsAfresh) {
  auto path = document("notes.pdf", text_pdf({{"old words"}}));
  auto first = open(path, 1);
  ASSERT_TRUE(first.ok()) << first.error();
  const auto index = first.value()["index"].get<std::int64_t>();
  EXPECT_EQ(search(index, "old").matches, Json::parse("[[1,1]]"));

  document("notes.pdf", text_pdf({{"new words"}}));
  auto changed = open(path, 1);
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_NE(changed.value()["index"].get<std::int64_t>(), index);
  EXPECT_EQ(search(changed.value()["index"].get<std::int64_t>(), "old").matches, Json::array());
  // The old version's text is gone from the database, not only from this answer.
  auto store = TextIndexStore::open(config / "kest.db");
  ASSERT_TRUE(store.ok());
  auto old = store.value().pages(index, 1);
  ASSERT_TRUE(old.ok());
  EXPECT_FALSE(old.value()[0].has_value());
}

TEST_F(TextIndexServiceTest, ASearchEndsWhenTheExtractorFailsOrIsMissing) {
  // A document poppler cannot open, and an extractor that dies at once: pages without text
  // count as empty, so that the search finishes instead of waiting for ever.
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> extractor;
    std::string bytes;
  };
  const Case cases[] = {
      {"broken.pdf", std::filesystem::path(KEST_TEST_TEXT_EXTRACTOR), "%PDF-1.4 not a document"},
      {"crash.pdf", std::filesystem::path("/bin/false"), text_pdf({{"fox"}})},
      {"none.pdf", std::nullopt, text_pdf({{"fox"}})},
  };
  for (const auto& c : cases) {
    service = c.extractor ? with_extractor(*c.extractor)
                          : make_text_index_service_with_extractor(env, std::nullopt);
    auto opened = open(document(c.name, c.bytes), 2);
    ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error();
    auto found = search(opened.value()["index"].get<std::int64_t>(), "fox");
    EXPECT_EQ(found.matches, Json::array()) << c.name;
    EXPECT_EQ(found.pages, (std::vector<int>{1, 2})) << c.name;
  }
}

// Damaged and hostile documents: whatever poppler makes of them in the extractor's process, a
// search of them ends, with every page counted once. The first few of each class: every one of
// them starts a process.
TEST_F(TextIndexServiceTest, ASearchOfAHostileDocumentEnds) {
  constexpr std::size_t kPerClass = 4;
  int n = 0;
  for (const auto kind : test::kHostileClasses) {
    const auto inputs = test::hostile_pdfs(kind);
    for (std::size_t i = 0; i < std::min(kPerClass, inputs.size()); ++i) {
      const auto& input = inputs[i];
      auto opened = open(document("hostile-" + std::to_string(n++) + ".pdf", input.bytes), 3);
      ASSERT_TRUE(opened.ok()) << input.name << ": " << opened.error();
      auto found = search(opened.value()["index"].get<std::int64_t>(), "a");
      EXPECT_EQ(found.pages, (std::vector<int>{1, 2, 3})) << test::hostile_class_name(kind) << ": " << input.name;
    }
  }
}

TEST_F(TextIndexServiceTest, RefusesWhatThePageMayNotAskFor) {
  auto path = document("book.pdf", text_pdf({{"a"}, {"b"}}));
  auto outside = dir / "never-opened.pdf";
  test::write_text(outside, "%PDF");
  EXPECT_EQ(error_of(open(outside.string(), 1)), "forbidden path: " + outside.string());
  EXPECT_EQ(error_of(open(path, 0)), "invalid arguments for textIndex.open: pageCount is out of range");

  auto opened = open(path, 2);
  ASSERT_TRUE(opened.ok()) << opened.error();
  const auto index = opened.value()["index"].get<std::int64_t>();
  struct Case {
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"index", 9999}, {"query", "a"}, {"from", 1}, {"after", 0}}, "text index 9999 is not open"},
      {{{"index", index}, {"query", 5}, {"from", 1}, {"after", 0}},
       "invalid arguments for textIndex.search: query must be a string"},
      {{{"index", index}, {"query", "a"}, {"from", 0}, {"after", 0}},
       "invalid arguments for textIndex.search: from is out of range"},
      {{{"index", index}, {"query", "a"}, {"from", 1}, {"after", -1}},
       "invalid arguments for textIndex.search: after is out of range"},
      {{{"index", index}, {"query", "a"}, {"from", 1}, {"after", 0}, {"waited", 1}},
       "invalid arguments for textIndex.search: waited must be a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call(*service, "search", c.args)), c.error);
}

}  // namespace
}  // namespace kest
