// Writing every byte to a descriptor, as the helper processes do to their pipes and output
// files: a short write goes on from where it stopped, an interrupted one is retried.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <string_view>

namespace kest {

inline bool write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kest
