// A checked path is opened without following a link put into any of its folders.
#include "services/open_without_links.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/temp_dir.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;

// Takes ownership of the descriptor: it is closed here and must not be used afterwards.
std::string read_all(int fd) {
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fd);
  return out;
}

TEST(OpenWithoutLinksTest, ALinkAnywhereOnThePathIsRefusedByBothWays) {
  TempDir dir;
  // Both trees have the same layout but different contents, so the text read back tells which file
  // was opened.
  fs::create_directories(dir / "real/inner");
  fs::create_directories(dir / "decoy/inner");
  write_text(dir / "real/inner/paper.pdf", "real");
  write_text(dir / "decoy/inner/paper.pdf", "decoy");
  fs::create_directory_symlink(dir / "decoy", dir / "linked");
  fs::create_symlink(dir / "decoy/inner/paper.pdf", dir / "real/inner/link.pdf");

  using Open = int (*)(const fs::path&, int);
  for (Open open : {Open{open_without_links}, Open{open_without_links_by_walking}}) {
    const int fd = open(dir / "real/inner/paper.pdf", O_RDONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(read_all(fd), "real");
    // A link as a folder, a link as the file itself, and a path with `..`. The last contains no
    // link at all, yet must be refused as well.
    for (const fs::path& path : {dir / "linked/inner/paper.pdf", dir / "real/inner/link.pdf",
                                 dir / "real/../decoy/inner/paper.pdf"}) {
      const int refused = open(path, O_RDONLY);
      EXPECT_LT(refused, 0) << path;
      if (refused >= 0) ::close(refused);
    }
    // A missing file must still be told by ENOENT, so errno has to survive whatever clean-up the
    // opener does before it returns.
    EXPECT_LT(open(dir / "real/inner/missing.pdf", O_RDONLY), 0);
    EXPECT_EQ(errno, ENOENT);
  }
}

}  // namespace
}  // namespace kest
