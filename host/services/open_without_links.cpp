// openat2 where it exists; each folder opened with O_PATH | O_NOFOLLOW otherwise.
#include "services/open_without_links.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kest {

namespace {

// A canonical path has no "." or ".."; one that does is not what was checked.
bool is_plain_absolute(const std::filesystem::path& path) {
  if (!path.is_absolute() || !path.has_filename()) return false;
  for (const auto& part : path) {
    if (part == "." || part == "..") return false;
  }
  return true;
}

}  // namespace

int open_without_links(const std::filesystem::path& path, int flags) {
  if (!is_plain_absolute(path)) {
    errno = EINVAL;
    return -1;
  }
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  // ENOSYS: an older kernel; EPERM: a seccomp filter that does not know the call.
  if (errno != ENOSYS && errno != EPERM) return -1;
  return open_without_links_by_walking(path, flags);
}

int open_without_links_by_walking(const std::filesystem::path& path, int flags) {
  if (!is_plain_absolute(path)) {
    errno = EINVAL;
    return -1;
  }
  int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  const std::filesystem::path parent = path.parent_path().relative_path();
  for (const auto& part : parent) {
    const int next = ::openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(folder);
    if (next < 0) {
      errno = err;  // a link where a folder was: ENOTDIR (O_DIRECTORY refuses the link itself)
      return -1;
    }
    folder = next;
  }
  const int fd = ::openat(folder, path.filename().c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  const int err = errno;
  ::close(folder);
  errno = err;
  return fd;
}

}  // namespace kest
