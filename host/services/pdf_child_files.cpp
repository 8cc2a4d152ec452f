// Anonymous files with memfd_create; every failure is an error text.
#include "services/pdf_child_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kest {

namespace {

// Creates files in memory, fills them, freezes them and reads them back through descriptors that
// UniqueFd owns and closes. Reads and writes give their own positions, so they do not depend on
// the file offset, which duplicated descriptors share. Interrupted reads and writes are repeated,
// and other failures come back as text with the system's message.
std::string system_text(int err) { return std::generic_category().message(err); }

constexpr const char* kNoRoom = "cannot make room for the document: ";

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check, a move onto itself would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Result<std::shared_ptr<UniqueFd>> anonymous_file(const char* name) {
  // Sealing must be allowed at creation, or seal() would be refused later.
  int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return fail(kNoRoom + system_text(errno));
  return std::make_shared<UniqueFd>(fd);
}

Result<int> duplicate(const UniqueFd& file) {
  int fd = ::fcntl(file.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return fail(kNoRoom + system_text(errno));
  return fd;
}

Result<void> write_all(const UniqueFd& file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(file.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(kNoRoom + system_text(errno));
    // A write may be partial: if 4 of 10 bytes went out, the next round writes 6 from position 4.
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> seal(const UniqueFd& file, std::uint64_t expected) {
  constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
  // The seals come before the size check; in the other order, another holder of the file could
  // resize it between the two. F_SEAL_SEAL also bars later changes to the seals.
  if (::fcntl(file.get(), F_ADD_SEALS, kSeals) != 0) {
    return fail("cannot hold the document still: " + system_text(errno));
  }
  auto size = file_size(file);
  if (!size) return fail(size.error());
  if (size.value() != expected) {
    return fail("the page reported " + std::to_string(expected) + " bytes but handed over " +
                std::to_string(size.value()));
  }
  return {};
}

Result<std::uint64_t> file_size(const UniqueFd& file) {
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return fail("cannot read the document from the page: " + system_text(errno));
  }
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::string> read_start(const UniqueFd& file, std::size_t limit) {
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::pread(file.get(), bytes.data() + got, limit - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_text(errno));
    // The file ended before the limit; the string is then cut to what was read.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace kest
