// fs.read and fs.write through a stand-in web process: scope, exact bytes, error texts.
#include "services/file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/small_filesystem.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::error_of;
using test::read_text;
using test::write_text;

std::string all_byte_values() {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    // Three rounds of 0 to 255 give 768 bytes. They include NUL, line ends and values above 127,
    // so a stop at a zero byte or a text conversion would show.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  }
  return bytes;
}

// Counts direct entries only, hidden ones included; the iterator leaves out "." and "..".
std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class FileServiceTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir / name).string(); }
  Result<Json> read(const std::string& path, const std::string& transfer = "t") {
    return call(*service, "read", {{"path", path}, {"transfer", transfer}});
  }
  Result<Json> write(const std::string& path, const std::string& bytes) {
    // The buffer has to be in place before the call, because the fake looks it up by this key when
    // the service asks for the bytes.
    bulk.page_buffers["w"] = bytes;
    return call(*service, "write", {{"path", path}, {"transfer", "w"}});
  }

  test::TempDir dir;
  // Tests that count the entries of dir expect the target alone, so this config folder must stay
  // uncreated.
  GrantedPaths granted{dir.path() / "config"};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, dir.path() / "config"};
  std::unique_ptr<Service> service = make_file_service(env);
};

TEST_F(FileServiceTest, ReadsAGrantedFileToThePageExactly) {
  const std::string bytes = all_byte_values();
  write_text(dir / "scan.pdf", bytes);
  write_text(dir / "empty.pdf", "");
  granted.grant(at("scan.pdf"));
  granted.grant(at("empty.pdf"));

  auto result = read(at("scan.pdf"), "first");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), Json({{"size", bytes.size()}}));
  EXPECT_EQ(bulk.page_buffers["first"], bytes);

  result = read(at("empty.pdf"), "second");
  ASSERT_TRUE(result.ok()) << result.error();
  // An empty file is a successful read of size 0, not a failure.
  EXPECT_EQ(result.value(), Json({{"size", 0}}));
  EXPECT_EQ(bulk.page_buffers["second"], "");
}

TEST_F(FileServiceTest, ReadFailuresNameThePathAndTheReason) {
  write_text(dir / "kept.pdf", "k");
  fs::create_directory(dir / "folder");
  // Opening a pipe that has no writer normally blocks, so a service that did so would hang here
  // instead of answering "not a regular file".
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  granted.grant(at("gone.pdf"));  // a save target that was never written
  granted.grant(at("pipe"));

  struct Case {
    std::string path;
    std::string error;
  };
  // The first three paths are not granted and get only "forbidden path", even where something
  // exists there. The reason for a failed open is given just for granted paths.
  for (const Case& c : {
           Case{at("kept.pdf"), "forbidden path: " + at("kept.pdf")},
           Case{at("folder"), "forbidden path: " + at("folder")},
           Case{"kept.pdf", "forbidden path: kept.pdf"},
           Case{at("gone.pdf"),
                "failed to open file at path: " + at("gone.pdf") + ": No such file or directory"},
           Case{at("pipe"), "failed to open file at path: " + at("pipe") + ": not a regular file"},
       }) {
    EXPECT_EQ(error_of(read(c.path)), c.error);
  }
  // The fake makes an entry even for a transfer of zero bytes, so an empty map shows that no read
  // got as far as the page.
  EXPECT_TRUE(bulk.page_buffers.empty());
}

TEST_F(FileServiceTest, AFolderSwappedForALinkDuringAReadNeverRedirectsIt) {
  fs::create_directories(dir / "picked");
  fs::create_directories(dir / "decoy");
  write_text(dir / "picked/paper.pdf", "granted");
  write_text(dir / "decoy/paper.pdf", "decoy");
  fs::create_directory_symlink(dir / "decoy", dir / "swap");
  // The grant stands for the real picked/paper.pdf. While the folders are swapped, the same name
  // leads to decoy/paper.pdf, which was never granted.
  granted.grant(at("picked/paper.pdf"));

  // Another local process swaps the picked folder with a link to the decoy, over and over, between
  // the scope check and the open of every read.
  std::atomic<bool> stop{false};
  // RENAME_EXCHANGE trades the two names in one atomic step, so "picked" is at every moment either
  // the real folder or the link, and never absent.
  std::thread swapper([&] {
    while (!stop) {
      ::renameat2(AT_FDCWD, (dir / "picked").c_str(), AT_FDCWD, (dir / "swap").c_str(),
                  RENAME_EXCHANGE);
    }
  });
  int granted_reads = 0;
  int decoy_reads = 0;
  for (int i = 0; i < 3000; ++i) {
    auto result = read(at("picked/paper.pdf"), "t");
    // The buffer still holds the bytes of the last successful read, so counting after a refusal
    // would count those again.
    if (!result) continue;  // refused or not found while swapped: nothing read
    if (bulk.page_buffers["t"] == "decoy") ++decoy_reads;
    if (bulk.page_buffers["t"] == "granted") ++granted_reads;
  }
  // The thread has to be joined before it goes out of scope, as destroying a running std::thread
  // ends the program.
  stop = true;
  swapper.join();
  EXPECT_EQ(decoy_reads, 0);
  // Without at least one successful read, zero decoy reads would prove nothing.
  EXPECT_GT(granted_reads, 0);
}

TEST_F(FileServiceTest, APageThatCannotTakeTheBytesFailsTheRead) {
  write_text(dir / "a.pdf", "a");
  granted.grant(at("a.pdf"));
  // The fake drains the descriptor before it reports this, so the file side has worked and the
  // error can come only from the page's report.
  bulk.page_failure = "the page went away";
  EXPECT_EQ(error_of(read(at("a.pdf"))),
            "failed to read file at path: " + at("a.pdf") + ": the page went away");
}

TEST_F(FileServiceTest, WritesCreateAndReplaceWithExactBytes) {
  const std::string bytes = all_byte_values();
  granted.grant(at("export.pdf"));
  auto result = write(at("export.pdf"), bytes);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), Json(nullptr));
  EXPECT_EQ(read_text(dir / "export.pdf"), bytes);

  // The second write replaces an existing file, and the owner-only mode set here must survive the
  // replacement.
  fs::permissions(dir / "export.pdf", fs::perms::owner_read | fs::perms::owner_write);
  result = write(at("export.pdf"), "again");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read_text(dir / "export.pdf"), "again");
  EXPECT_EQ(fs::status(dir / "export.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST_F(FileServiceTest, AWriteOutsideTheScopeCreatesNothing) {
  EXPECT_EQ(error_of(write(at("sneaky.md"), "x")), "forbidden path: " + at("sneaky.md"));
  // The refusal has to come before any file is created, or an empty one would be left at the
  // target.
  EXPECT_FALSE(fs::exists(dir / "sneaky.md"));
}

TEST_F(FileServiceTest, AFailedWriteLeavesTheOldFileIntact) {
  write_text(dir / "notes.md", "old notes");
  granted.grant(at("notes.md"));

  // The fake writes all the bytes to its descriptor and only then reports the failure. The old
  // text survives only if those bytes went somewhere other than the target.
  bulk.page_failure = "the page went away";
  EXPECT_EQ(error_of(write(at("notes.md"), "new notes")),
            "failed to write file at path: " + at("notes.md") + ": the page went away");
  // In the fake a page failure overrides the reported size, so it must be cleared for the next
  // case to reach the size comparison.
  bulk.page_failure.reset();

  // "new notes" is 9 bytes and the page claims 3, hence "9 of 3". Having more bytes than reported
  // fails the write just as having fewer would.
  bulk.reported_size = 3;
  EXPECT_EQ(
      error_of(write(at("notes.md"), "new notes")),
      "failed to write file at path: " + at("notes.md") + ": only 9 of 3 bytes reached the file");

  EXPECT_EQ(read_text(dir / "notes.md"), "old notes");
  EXPECT_EQ(entries_in(dir.path()), 1u) << "the temporary files are gone";
}

TEST_F(FileServiceTest, AFullDiskOrAReadOnlyFolderKeepsTheOldFile) {
  test::SmallFilesystem small(64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  const std::string target = (small.path() / "paper.pdf").string();
  write_text(target, "old");
  granted.grant(target);

  // 256 KiB is four times what the filesystem holds, so the fake's write runs out of space partway
  // and passes the system's error text back.
  EXPECT_EQ(error_of(write(target, std::string(256 * 1024, 'x'))),
            "failed to write file at path: " + target + ": No space left on device");
  EXPECT_EQ(read_text(target), "old");
  // The partly written temporary file has to be removed even when the disk is full.
  EXPECT_EQ(entries_in(small.path()), 1u);

  ASSERT_TRUE(small.make_read_only());
  EXPECT_EQ(error_of(write(target, "new")),
            "failed to write file at path: " + target + ": Read-only file system");
  EXPECT_EQ(read_text(target), "old");
}

TEST_F(FileServiceTest, MalformedCallsGetAnErrorText) {
  struct Case {
    const char* op;
    Json args;
    const char* error;
  };
  // The order of the checks shows in the texts. With both arguments missing, the path is named
  // first. "/x" was never granted, yet the complaint is about the transfer, so arguments are
  // checked before the scope.
  for (const Case& c : {
           Case{"read", Json::object(), "invalid arguments for fs.read: path must be a string"},
           Case{"read",
                {{"path", 7}, {"transfer", "t"}},
                "invalid arguments for fs.read: path must be a string"},
           Case{"read",
                {{"path", "/x"}},
                "invalid arguments for fs.read: transfer must be a non-empty string"},
           Case{"write",
                {{"path", "/x"}, {"transfer", ""}},
                "invalid arguments for fs.write: transfer must be a non-empty string"},
           Case{"write",
                {{"path", nullptr}, {"transfer", "t"}},
                "invalid arguments for fs.write: path must be a string"},
           Case{"remove", {{"path", "/x"}}, "unknown operation: fs.remove"},
       }) {
    EXPECT_EQ(error_of(call(*service, c.op, c.args)), c.error) << c.op << " " << c.args.dump();
  }
}

}  // namespace
}  // namespace kest
