// Whole-file replacement: exact bytes, kept permissions, and the old file intact on any failure.
#include "services/atomic_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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
  // A single write is expected to take everything; if it does not, the writer is dropped
  // uncommitted and the target stays as it was.
  if (::write(writer.value().fd(), bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    return fail("short write");
  }
  // The size is passed on so that commit can compare it with what reached the file.
  return writer.value().commit(bytes.size());
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. `info` starts
// zeroed, so a missing file gives 0.
mode_t mode_of(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

// Hidden names are counted too, which matters because the writer's temporary names start with a
// dot.
std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileWriter, CreatesAndReplacesWithExactBytes) {
  TempDir dir;
  // Every byte value follows the header, zero and line breaks included, so any text conversion or
  // stop at a zero byte would show.
  std::string binary = "%PDF-1.7\n";
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  ASSERT_TRUE(replace(dir / "new.pdf", binary).ok());
  EXPECT_EQ(read_text(dir / "new.pdf"), binary);

  // Going from 265 bytes to 7 and then to none shows that no tail of the old content survives.
  ASSERT_TRUE(replace(dir / "new.pdf", "shorter").ok());
  EXPECT_EQ(read_text(dir / "new.pdf"), "shorter");
  ASSERT_TRUE(replace(dir / "new.pdf", "").ok());
  EXPECT_EQ(read_text(dir / "new.pdf"), "");
  EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFileWriter, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  TempDir dir;
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  ASSERT_TRUE(replace(dir / "fresh.md", "x").ok());
  // With a umask of 022 this expects 0644.
  EXPECT_EQ(mode_of(dir / "fresh.md"), 0666 & ~umask_now);

  write_text(dir / "private.md", "old");
  // 0600 differs from what a common umask such as 022 gives a new file, so a mode that was not
  // carried over is noticed.
  fs::permissions(dir / "private.md", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(replace(dir / "private.md", "new").ok());
  EXPECT_EQ(mode_of(dir / "private.md"), 0600u);
  EXPECT_EQ(read_text(dir / "private.md"), "new");
}

TEST(AtomicFileWriter, AVeryLongFileNameStillGetsATemporaryFile) {
  TempDir dir;
  // 255 bytes is the usual limit for one name on Linux, so a temporary name made by adding to the
  // whole target name would be refused.
  const std::string name(255, 'n');
  ASSERT_TRUE(replace(dir / name, "long").ok());
  EXPECT_EQ(read_text(dir / name), "long");
}

TEST(AtomicFileWriter, ShortOrAbandonedWritesLeaveTheOldFileIntact) {
  TempDir dir;
  write_text(dir / "notes.md", "old notes");
  {
    // Each writer lives in its own block, so its destructor has run before the folder is checked
    // at the end.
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
  // The system's own text for EACCES: the reason has to come through unchanged.
  EXPECT_EQ(result.error(), "Permission denied");
}

TEST(AtomicFileWriter, AReadOnlyFilesystemKeepsTheOldFile) {
  // The old file must be written before the remount, since nothing can be created afterwards.
  // Mounting needs rights that many test machines do not give, hence the skip.
  SmallFilesystem small(64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  write_text(small.path() / "paper.pdf", "old");
  ASSERT_TRUE(small.make_read_only());
  auto result = replace(small.path() / "paper.pdf", "new");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Read-only file system");
  EXPECT_EQ(read_text(small.path() / "paper.pdf"), "old");
}

// ext4, tmpfs, btrfs and xfs support O_TMPFILE; overlayfs before Linux 6.6 does not (there a
// killed save's file is left until a later save, as the stale-file test shows).
bool supports_unnamed_files(const fs::path& folder) {
  // O_TMPFILE takes the folder, not a file name, and the file it opens has no entry there, so the
  // probe itself leaves nothing behind.
  const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) return false;
  ::close(probe);
  return true;
}

// Rests on the kernel freeing an unnamed file when its last descriptor closes, which happens even
// when the process is killed.
TEST(AtomicFileWriter, ASaveKilledHalfWayLeavesNothingBeside) {
  TempDir dir;
  if (!supports_unnamed_files(dir.path())) GTEST_SKIP() << "this file system has no unnamed files";
  write_text(dir / "paper.pdf", "old");
  // The child must never return from this block: it would go on running the test program and
  // delete the folder the parent is still checking. So it leaves through _exit or the signal.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The host killed during a save: bytes written, no commit, no destructor.
    auto writer = AtomicFileWriter::begin(dir / "paper.pdf");
    if (!writer) ::_exit(2);
    // Eight chunks of 1 MiB, so the kill comes after a good deal of data has been written.
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 8; ++i) {
      if (::write(writer.value().fd(), chunk.data(), chunk.size()) < 0) ::_exit(3);
    }
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells the intended kill from an early exit: status 2 means the writer did not begin, 3 that a
  // write failed.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer could not start: " << WEXITSTATUS(status);
  EXPECT_EQ(read_text(dir / "paper.pdf"), "old");
  EXPECT_EQ(entries_in(dir.path()), 1u) << "a killed save left a temporary file";
}

TEST(AtomicFileWriter, ASaveRemovesOnlyItsOwnStaleTemporaryFiles) {
  TempDir dir;
  const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  // `old` sets the file's time back two minutes; `removed` is what the save is expected to do with
  // it.
  struct Entry {
    const char* name;
    bool old;
    bool removed;
  };
  // The old files that stay each miss the pattern in one way: capital hex digits, 4 digits instead
  // of 12, no leading dot, or another suffix.
  const Entry entries[] = {
      {".paper.pdf.kest-0123456789ab", true, true},   // a save killed long ago
      {".other.md.kest-ffffffffffff", true, true},    // any target's, in this folder
      {".paper.pdf.kest-abcdef012345", false, false},  // a save that may still be running
      {".paper.pdf.kest-0123456789AB", true, false},   // not the pattern Kest writes
      {".paper.pdf.kest-0123", true, false},
      {"paper.pdf.kest-0123456789ab", true, false},
      {".paper.pdf.bak", true, false},
  };
  for (const Entry& e : entries) {
    write_text(dir / e.name, "leftover");
    // Has to follow the write, which sets the time to now.
    if (e.old) fs::last_write_time(dir / e.name, two_minutes_ago);
  }
  // A folder of that name is never removed.
  fs::create_directory(dir / ".dir.kest-0123456789ab");
  fs::last_write_time(dir / ".dir.kest-0123456789ab", two_minutes_ago);

  // Saving one target is what triggers the clean-up, for leftovers of other targets in the folder
  // as well.
  ASSERT_TRUE(replace(dir / "paper.pdf", "new").ok());
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.removed) << e.name;
  EXPECT_TRUE(fs::is_directory(dir / ".dir.kest-0123456789ab"));
  EXPECT_EQ(read_text(dir / "paper.pdf"), "new");
}

TEST(AtomicFileWriter, TheTemporaryFileHasNoNameWhereTheFileSystemAllowsIt) {
  TempDir dir;
  if (!supports_unnamed_files(dir.path())) GTEST_SKIP() << "this file system has no unnamed files";
  auto writer = AtomicFileWriter::begin(dir / "paper.pdf");
  ASSERT_TRUE(writer.ok()) << writer.error();
  EXPECT_TRUE(writer.value().anonymous());
  // The target does not exist yet, so an empty folder while the writer is open proves that the
  // temporary file has no name. Only the commit below adds an entry.
  EXPECT_EQ(entries_in(dir.path()), 0u);
  ASSERT_EQ(::write(writer.value().fd(), "bytes", 5), 5);
  ASSERT_TRUE(writer.value().commit(5).ok());
  EXPECT_EQ(read_text(dir / "paper.pdf"), "bytes");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
}  // namespace kest
