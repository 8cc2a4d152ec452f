// Anonymous in-memory files: how the document, the marks and the results move
// between the page, the host and the PDF writer's process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace kest {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// A new, empty file in memory (never on a disk), closed on exec; `name` shows in /proc only.
Result<std::shared_ptr<UniqueFd>> anonymous_file(const char* name);

// A second descriptor of the same file, for a receiver that takes ownership of its own.
Result<int> duplicate(const UniqueFd& file);

// Writes `bytes` at the start of the file.
Result<void> write_all(const UniqueFd& file, std::string_view bytes);

// Makes the file unchangeable and checks that it holds exactly `expected` bytes: a
// process that kept a descriptor can then neither change nor shorten what others read.
Result<void> seal(const UniqueFd& file, std::uint64_t expected);

// The file's size in bytes.
Result<std::uint64_t> file_size(const UniqueFd& file);

// Up to `limit` bytes from the start of the file.
Result<std::string> read_start(const UniqueFd& file, std::size_t limit);

}  // namespace kest
