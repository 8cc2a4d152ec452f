// The recent files: only granted paths enter, ten are kept newest first, each
// with its mark count and whether it is still there; only listed paths reopen.
#include "services/recent/recent_files.h"

#include <gtest/gtest.h>

#include "services/recent/recent_service.h"
#include "services/sql_database.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The members are built before SetUp runs, so the grants and the list are created while neither
// folder below exists yet; nothing uses them until SetUp has made both.
class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "home/papers");
    fs::create_directories(dir / "config");
  }

  // Writes the file and grants it at once, so record() accepts whatever path this returns. A test
  // that needs a file without a grant has to write it by hand.
  std::string make_file(const std::string& name) {
    const fs::path file = dir / "home/papers" / name;
    test::write_text(file, "bytes");
    granted.grant(file.string());
    return file.string();
  }

  // Takes value() without checking for an error, so use it only where the list must be readable.
  // The result is kept in a variable so that it outlives the loop over its contents.
  std::vector<std::string> listed_paths() {
    std::vector<std::string> paths;
    auto listed = recent.list();
    for (const auto& f : listed.value()) paths.push_back(f.path);
    return paths;
  }

  // Stays first: the two members below take paths inside it, and it must be destroyed after them.
  TempDir dir;
  GrantedPaths granted{dir / "config"};
  RecentFiles recent{dir / "config/kest.db", dir / "home"};
};

TEST_F(RecentFilesTest, NewestFirstReopenedMovesUpAndTenAreKept) {
  std::vector<std::string> files;
  // Twelve files, f0 to f11, are two more than the list keeps, so f0 and f1 drop out.
  for (int i = 0; i < 12; ++i) files.push_back(make_file("f" + std::to_string(i) + ".pdf"));
  for (const auto& f : files) ASSERT_TRUE(recent.record(granted, f).ok());
  ASSERT_TRUE(recent.record(granted, files[5]).ok());  // opened again: back to the top

  // Before the second opening of f5 the list runs from f11 down to f2. Recording f5 again moves
  // its one entry to the top, adding no duplicate, so f2 is still the tenth and is not pushed out.
  const std::vector<std::string> expected{files[5], files[11], files[10], files[9], files[8],
                                          files[7], files[6],  files[4],  files[3], files[2]};
  EXPECT_EQ(listed_paths(), expected);
}

TEST_F(RecentFilesTest, EachEntryHasItsNameFolderMarksAndPresence) {
  const std::string kept = make_file("kept.pdf");
  const std::string gone = make_file("gone.png");
  ASSERT_TRUE(recent.record(granted, kept).ok());
  ASSERT_TRUE(recent.record(granted, gone).ok());
  // The file goes after it was recorded, so its entry has to stay in the list and only lose its
  // presence flag.
  fs::remove(gone);
  // Before the marks' table exists every count is 0.
  EXPECT_EQ(recent.list().value().front().marks, 0);

  // A second connection to the same file that the list uses, standing in for the code that stores
  // the marks.
  auto db = SqlDatabase::open(dir / "config/kest.db");
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(db.value().execute("CREATE TABLE annotations (id TEXT PRIMARY KEY, filePath TEXT NOT NULL)", Json::array()).ok());
  // Three rows carry the path of kept.pdf and none that of gone.png, so the counts below are 3 and
  // 0.
  for (const char* id : {"1", "2", "3"}) {
    ASSERT_TRUE(db.value().execute("INSERT INTO annotations VALUES ($1, $2)", Json::array({id, kept})).ok());
  }

  auto files = recent.list().value();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "gone.png");
  EXPECT_EQ(files[0].folder, "~/papers");
  EXPECT_FALSE(files[0].found);
  EXPECT_EQ(files[0].marks, 0);
  EXPECT_EQ(files[1].name, "kept.pdf");
  EXPECT_TRUE(files[1].found);
  EXPECT_EQ(files[1].marks, 3);

  // Removing works by path alone, even though the file is no longer on disk.
  ASSERT_TRUE(recent.remove(gone).ok());
  EXPECT_EQ(listed_paths(), std::vector<std::string>{kept});
}

TEST_F(RecentFilesTest, OnlyGrantedPathsEnterAndOnlyListedPathsAreGrantedAgain) {
  const std::string picked = make_file("picked.pdf");
  // The file exists on disk but is never granted, so the missing grant is the reason for the
  // refusal.
  const std::string never = (dir / "home/papers/never.pdf").string();
  test::write_text(never, "bytes");

  auto refused = recent.record(granted, never);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "forbidden path: " + never);
  ASSERT_TRUE(recent.record(granted, picked).ok());

  // A later run starts with nothing granted; picking from the list grants the path.
  GrantedPaths next_run{dir / "config"};
  EXPECT_FALSE(next_run.check(picked).ok());
  // Reopening succeeds because the path is in the stored list, and it adds the grant to the object
  // passed in.
  ASSERT_TRUE(recent.reopen(next_run, picked).ok());
  EXPECT_TRUE(next_run.check(picked).ok());

  // The refused record() above left no entry, so this path is unknown here, and the failed
  // reopening must not grant it as a side effect.
  auto not_listed = recent.reopen(next_run, never);
  ASSERT_FALSE(not_listed.ok());
  EXPECT_EQ(not_listed.error(), "not a recent file: " + never);
  EXPECT_FALSE(next_run.check(never).ok());
}

TEST_F(RecentFilesTest, TheServiceAnswersOnTheMainThreadAndChecksItsArguments) {
  const std::string picked = make_file("picked.pdf");
  auto service = make_recent_service(recent, granted);
  EXPECT_TRUE(test::call(*service, "record", {{"path", picked}}).ok());
  auto listed = test::call(*service, "list", Json::object());
  ASSERT_TRUE(listed.ok());
  // The path is pasted into the JSON text unescaped, which works as long as the temporary folder's
  // name holds no quote or backslash.
  EXPECT_EQ(listed.value(), Json::parse(R"([{"path":")" + picked +
                                        R"(","name":"picked.pdf","folder":"~/papers","found":true,"marks":0}])"));
  EXPECT_EQ(test::error_of(test::call(*service, "open", {{"path", 7}})),
            "invalid arguments for recent.open: path must be a string");
  EXPECT_EQ(test::error_of(test::call(*service, "forget", Json::object())), "unknown operation: recent.forget");
}

TEST(DisplayFolder, HomeBecomesATilde) {
  struct Case {
    const char* folder;
    const char* home;
    const char* shown;
  };
  // The home folder must match whole path components: "/home/anna" is not inside "/home/ann". A
  // home of "/" or an empty one shortens nothing.
  for (const auto& c : std::vector<Case>{
           {"/home/ann/papers", "/home/ann", "~/papers"},
           {"/home/ann", "/home/ann", "~"},
           {"/home/ann/", "/home/ann", "~"},
           {"/home/anna/papers", "/home/ann", "/home/anna/papers"},  // a sibling sharing the prefix
           {"/srv/docs", "/home/ann", "/srv/docs"},
           {"/srv/docs", "/", "/srv/docs"},
           {"/srv/docs", "", "/srv/docs"},
       }) {
    EXPECT_EQ(display_folder(c.folder, c.home), c.shown) << c.folder << " under " << c.home;
  }
}

}  // namespace
}  // namespace kest
