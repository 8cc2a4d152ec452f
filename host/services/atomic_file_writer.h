// Whole-file replacement that never leaves a half-written file where a good one was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>

#include "core/result.h"

namespace kest {

// A temporary file beside the target that becomes the target only on commit.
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
  const std::filesystem::path& temp_path() const { return temp_; }

  // Checks that exactly `expected_size` bytes are in the file, syncs them, renames
  // the file over the target and syncs the folder. On failure the target is untouched
  // and the temporary file is gone.
  Result<void> commit(std::uint64_t expected_size);

  // Removes the temporary file; the target is untouched.
  void discard();

 private:
  AtomicFileWriter(std::filesystem::path target, std::filesystem::path temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool finished_ = false;  // committed or discarded: nothing left to clean up
};

}  // namespace kest
