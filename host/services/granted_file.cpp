// The scope check, then an open that follows no link, then the check again on what was opened.
#include "services/granted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "services/open_without_links.h"
#include "services/page_path.h"

namespace kest {

namespace {

std::string open_failure(const std::string& path, int err) {
  return "failed to open file at path: " + path + ": " + std::generic_category().message(err);
}

// The file the descriptor is open on, checked against the grant again: whatever happened to the
// folders since the check, what is read is a granted file.
bool is_granted_file(const GrantedPaths& granted, int fd, const std::filesystem::path& checked) {
  std::error_code ec;
  const auto actual = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  if (ec) return true;  // no /proc: the open itself followed no link
  if (actual != checked) return false;
  auto again = granted.check(to_page_path(actual.string()));
  return again && again.value() == checked;
}

}  // namespace

// Runs on the task pool: the scope check and the open may wait on the disk.
Result<OpenFile> open_granted_for_reading(const GrantedPaths& granted, const std::string& path) {
  auto target = granted.check(path);
  if (!target) return fail(target.error());
  // The checked path has no links (it is canonical); one put in any folder of it since is not
  // followed. O_NONBLOCK: a FIFO picked in a dialog must not hang the open.
  int fd = open_without_links(target.value(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return fail(open_failure(path, errno));
  if (!is_granted_file(granted, fd, target.value())) {
    ::close(fd);
    return fail("forbidden path: " + path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    int err = errno;
    ::close(fd);
    return fail(open_failure(path, err));
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return fail("forbidden path: " + path);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("failed to open file at path: " + path + ": not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return OpenFile{fd, static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace kest
