// A tiny tmpfs of its own, to make real "disk full" and "read-only" failures.
// Mounting needs privileges; tests skip when the system refuses.
#pragma once

#include <sys/mount.h>

#include <string>

#include "tests/temp_dir.h"

namespace kest::test {

class SmallFilesystem {
 public:
  explicit SmallFilesystem(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ =
        ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  bool make_read_only() {
    return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace kest::test
