// The file scope: only what the user picked, compared after resolving links and "..".
#include "services/granted_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/temp_dir.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;

// Checks GrantedPaths against a real tree of folders, files and symbolic links. SetUp builds the
// tree and then makes the grants, and the tests ask check about many spellings of those paths and
// their neighbours. A pass yields the resolved path for later file access; a refusal yields an
// error text with the path as it was asked.
class GrantedPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "docs/sub");
    fs::create_directories(dir / "outside");
    fs::create_directories(dir / "config");
    write_text(dir / "docs/a.pdf", "a");
    write_text(dir / "docs/b.pdf", "b");
    write_text(dir / "outside/secret.txt", "s");
    write_text(dir / "config/kest.db", "db");
    fs::create_symlink(dir / "outside/secret.txt", dir / "docs/elsewhere");
    // A relative target resolves from the link's own folder, so this leads to docs/a.pdf.
    fs::create_symlink("a.pdf", dir / "docs/to-a");
    fs::create_symlink(dir / "outside", dir / "docs/outside-dir");
    fs::create_symlink(dir / "docs", dir / "alias");
    fs::create_symlink(dir / "config/kest.db", dir / "docs/db-link");

    granted.grant((dir / "docs/a.pdf").string());
    granted.grant((dir / "docs/new.pdf").string());  // a save target that does not exist yet
    // This grant and the two after it must have no effect: check refuses a folder and the database
    // file, by name or through a link, even when they were picked.
    granted.grant((dir / "docs/sub").string());
    granted.grant((dir / "config/kest.db").string());
    granted.grant((dir / "docs/db-link").string());
  }

  std::string at(const std::string& relative) const { return (dir / relative).string(); }

  TempDir dir;
  // With a trailing separator, as a folder name is often written.
  GrantedPaths granted{dir.path() / "config" / ""};
};

TEST_F(GrantedPathsTest, OnlyPickedPathsPass) {
  struct Case {
    const char* what;
    std::string path;
    bool allowed;
  };
  // A C string function would stop at the NUL and see the granted docs/a.pdf, so the path has to
  // be judged at its full length.
  const std::string nul = at("docs/a.pdf") + std::string(1, '\0') + "x";
  // What counts is where a path ends up: docs/sub/../a.pdf and alias/a.pdf both lead to the
  // granted docs/a.pdf, while docs/elsewhere sits in the same folder but leads to
  // outside/secret.txt.
  for (const Case& c : {
           Case{"granted file", at("docs/a.pdf"), true},
           Case{"granted file through a linked folder", at("alias/a.pdf"), true},
           Case{"link to the granted file", at("docs/to-a"), true},
           Case{"granted file with a harmless ..", at("docs/sub/../a.pdf"), true},
           Case{"granted save target not yet created", at("docs/new.pdf"), true},
           Case{"sibling of a granted file", at("docs/b.pdf"), false},
           Case{"sibling of a granted save target", at("docs/other.pdf"), false},
           Case{".. out of the folder", at("docs/sub/../../outside/secret.txt"), false},
           Case{".. through a file", at("docs/a.pdf/../b.pdf"), false},
           // Physically docs/outside-dir/.. is the temp root, not docs: a.pdf is not there.
           Case{".. after a linked folder", at("docs/outside-dir/../a.pdf"), false},
           Case{"link in the folder pointing elsewhere", at("docs/elsewhere"), false},
           Case{"directory, even when granted", at("docs/sub"), false},
           Case{"trailing separator", at("docs/a.pdf") + "/", false},
           Case{"relative path", "docs/a.pdf", false},
           Case{"empty path", "", false},
           Case{"NUL inside", nul, false},
           Case{"database file, even when granted", at("config/kest.db"), false},
           Case{"link to the database file, even when granted", at("docs/db-link"), false},
           Case{"database folder", at("config"), false},
           Case{"new file in the database folder", at("config/other.db"), false},
       }) {
    auto result = granted.check(c.path);
    EXPECT_EQ(result.ok(), c.allowed) << c.what;
    // The second condition avoids asking a successful result for its error when the expectation
    // above has already failed.
    if (!c.allowed && !result.ok()) {
      EXPECT_EQ(result.error(), "forbidden path: " + c.path) << c.what;
    }
  }
}

TEST_F(GrantedPathsTest, CheckGivesTheCanonicalPathForIo) {
  auto through_link = granted.check(at("docs/to-a"));
  ASSERT_TRUE(through_link.ok());
  EXPECT_EQ(through_link.value(), dir / "docs/a.pdf");
  // new.pdf does not exist, so only its folder can be resolved: alias leads to docs, and the file
  // name is kept.
  auto save_target = granted.check(at("alias/new.pdf"));
  ASSERT_TRUE(save_target.ok());
  EXPECT_EQ(save_target.value(), dir / "docs/new.pdf");
}

TEST_F(GrantedPathsTest, ASaveTargetStaysGrantedOnceCreated) {
  // The grant dates from SetUp, when the file was absent. Now that it exists, its path must still
  // resolve to the one granted then.
  write_text(dir / "docs/new.pdf", "written");
  EXPECT_TRUE(granted.check(at("docs/new.pdf")).ok());
}

}  // namespace
}  // namespace kest
