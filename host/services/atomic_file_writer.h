// Whole-file replacement that never leaves a half-written file where a good one was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace kest {

// A temporary file beside the target that becomes the target only on commit.
// Where the file system supports it the temporary file has no name until commit (O_TMPFILE), so a
// process killed during a save leaves nothing behind; elsewhere it is a hidden ".NAME.kest-XXXX",
// and such files of a save that was killed are removed by a later save in the same folder.
// Error texts are the system's reason ("Read-only file system", "No space left on device").
class AtomicFileWriter {
 public:
  // Creates the temporary file. It carries the permission bits (and, where the
  // system allows it, the owner) of an existing target; a new file gets the
  // usual bits for the user (0666 less the umask).
  static Result<AtomicFileWriter> begin(const std::filesystem::path& target);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  ~AtomicFileWriter();

  // Open for writing, positioned at 0; stays owned by the writer.
  int fd() const { return fd_; }
  // Whether the temporary file is unnamed until commit.
  bool anonymous() const { return temp_.empty(); }

  // Checks that exactly `expected_size` bytes are in the file, syncs them, renames
  // the file over the target and syncs the folder. On failure the target is untouched
  // and the temporary file is gone.
  Result<void> commit(std::uint64_t expected_size);

  // Removes the temporary file; the target is untouched.
  void discard();

 private:
  AtomicFileWriter(std::filesystem::path target, std::filesystem::path temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

  // Gives the unnamed file a hidden name beside the target, for the rename.
  Result<void> name_anonymous_file();

  std::filesystem::path target_;
  std::filesystem::path temp_;  // empty while the file has no name
  int fd_ = -1;
  bool finished_ = false;  // committed or discarded: nothing left to clean up
};

// Whether `name` is one of the hidden temporary files a save makes (".NAME.kest-" and 12 hex digits).
bool is_temporary_file_name(std::string_view name);

// Removes the hidden temporary files in `folder` untouched for longer than `age`: a save that
// writes into one keeps touching it, so an older one belongs to a save that was killed.
void remove_stale_temporary_files(const std::filesystem::path& folder,
                                  std::filesystem::file_time_type::duration age);

}  // namespace kest
