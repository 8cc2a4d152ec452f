// Files handed over by the system: granted like a dialog's answer, queued until the page takes them.
#include "services/launch/handed_over_files.h"

#include <gtest/gtest.h>

#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::TempDir;

TEST(HandedOverFiles, GrantsQueuesAndAnnounces) {
  TempDir dir;
  test::write_text(dir / "a.pdf", "a");
  GrantedPaths granted(dir / "config");
  int announced = 0;
  HandedOverFiles files(granted, [&] { ++announced; });

  const std::string a = (dir / "a.pdf").string();
  const std::string missing = (dir / "gone.pdf").string();
  EXPECT_FALSE(granted.check(a).ok());
  files.hand_over(a);
  // A file that does not exist is still handed over: reading it fails as a dialog's answer would.
  files.hand_over(missing);
  EXPECT_EQ(announced, 2);
  EXPECT_TRUE(granted.check(a).ok());

  EXPECT_EQ(files.take(), (std::vector<std::string>{a, missing}));
  EXPECT_TRUE(files.take().empty());
}

TEST(HandedOverFiles, NeverGrantsTheDatabaseFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "config");
  test::write_text(dir / "config/kest.db", "db");
  GrantedPaths granted(dir / "config");
  HandedOverFiles files(granted, nullptr);
  files.hand_over((dir / "config/kest.db").string());
  EXPECT_FALSE(granted.check((dir / "config/kest.db").string()).ok());
}

}  // namespace
}  // namespace kest
