// Opening a granted file for reading, for every service that reads the user's files by path.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "services/granted_paths.h"

namespace kest {

struct OpenFile {
  int fd;  // the caller owns it
  std::uint64_t size;
};

// Opens `path` (in the page's form) when the grant allows it, following no link swapped in after
// the check and refusing folders and anything but a regular file. May wait on the disk: run it off
// the main thread. Fails with "forbidden path: …" or "failed to open file at path: …: reason".
Result<OpenFile> open_granted_for_reading(const GrantedPaths& granted, const std::string& path);

}  // namespace kest
