// Whole-file replacement: exact bytes, kept permissions, and the old file intact on any failure.
#include "services/atomic_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/small_filesystem.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::SmallFilesystem;
using test::TempDir;
using test::write_text;

// Writes `bytes` through a writer and commits, as the file service does after the page wrote.
Result<void> replace(const fs::path& target, const std::string& bytes) {
  auto writer = AtomicFileWriter::begin(target);
  if (!writer) return fail(writer.error());
  if (::write(writer.value().fd(), bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    return fail("short write");
  }
  return writer.value().commit(bytes.size());
}

mode_t mode_of(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileWriter, CreatesAndReplacesWithExactBytes) {
  TempDir dir;
  std::string binary = "%PDF-1.7\n";
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  ASSERT_TRUE(replace(dir / "new.pdf", binary).ok());
  EXPECT_EQ(read_text(dir / "new.pdf"), binary);

  ASSERT_TRUE(replace(dir / "new.pdf", "shorter").ok());
  EXPECT_EQ(read_text(dir / "new.pdf"), "shorter");
  ASSERT_TRUE(replace(dir / "new.pdf", "").ok());
  EXPECT_EQ(read_text(dir / "new.pdf"), "");
  EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFileWriter, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  TempDir dir;
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  ASSERT_TRUE(replace(dir / "fresh.md", "x").ok());
  EXPECT_EQ(mode_of(dir / "fresh.md"), 0666 & ~umask_now);

  write_text(dir / "private.md", "old");
  fs::permissions(dir / "private.md", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(replace(dir / "private.md", "new").ok());
  EXPECT_EQ(mode_of(dir / "private.md"), 0600u);
  EXPECT_EQ(read_text(dir / "private.md"), "new");
}

TEST(AtomicFileWriter, AVeryLongFileNameStillGetsATemporaryFile) {
  TempDir dir;
  const std::string name(255, 'n');
  ASSERT_TRUE(replace(dir / name, "long").ok());
  EXPECT_EQ(read_text(dir / name), "long");
}

TEST(AtomicFileWriter, ShortOrAbandonedWritesLeaveTheOldFileIntact) {
  TempDir dir;
  write_text(dir / "notes.md", "old notes");
  {
    auto writer = AtomicFileWriter::begin(dir / "notes.md");
    ASSERT_TRUE(writer.ok());
    ASSERT_EQ(::write(writer.value().fd(), "new", 3), 3);
    // The page claims more than reached the file.
    auto committed = writer.value().commit(10);
    EXPECT_EQ(committed.error(), "only 3 of 10 bytes reached the file");
  }
  {
    auto writer = AtomicFileWriter::begin(dir / "notes.md");
    ASSERT_TRUE(writer.ok());
    ASSERT_EQ(::write(writer.value().fd(), "half", 4), 4);
    // Dropped without commit: the page failed half way.
  }
  EXPECT_EQ(read_text(dir / "notes.md"), "old notes");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFileWriter, AFolderThatRefusesNewFilesReportsWhy) {
  // sysfs refuses new files even to root.
  auto result = replace("/sys/kernel/kest-unit-test", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Permission denied");
}

TEST(AtomicFileWriter, AReadOnlyFilesystemKeepsTheOldFile) {
  SmallFilesystem small(64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  write_text(small.path() / "paper.pdf", "old");
  ASSERT_TRUE(small.make_read_only());
  auto result = replace(small.path() / "paper.pdf", "new");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Read-only file system");
  EXPECT_EQ(read_text(small.path() / "paper.pdf"), "old");
}

}  // namespace
}  // namespace kest
