// Temporary file, fsync, rename, fsync of the folder: the replacement is all or nothing.
#include "services/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace kest {

namespace fs = std::filesystem;

namespace {

Error system_error(int err) { return fail(std::generic_category().message(err)); }

// Hidden, unique and short enough for any file name the target may have.
std::string temp_name(const std::string& target_name, std::mt19937_64& random) {
  constexpr std::size_t kKeptNameBytes = 200;  // leaves room for the suffix within NAME_MAX
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix(12, '0');
  for (char& c : suffix) c = kHex[random() & 15];
  return "." + target_name.substr(0, kKeptNameBytes) + ".kest-" + suffix;
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The replacement has happened once rename returned; a folder that cannot be
  // synced (some file systems refuse) must not turn a saved file into a reported failure.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<AtomicFileWriter> AtomicFileWriter::begin(const fs::path& target) {
  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) return fail("not a regular file");

  const fs::path folder = target.parent_path();
  const std::string name = target.filename().string();
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temp = folder / temp_name(name, random);
    // A new file is created 0666 so that the kernel applies the umask and any
    // default ACL of the folder, as for any other file the user saves.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return system_error(errno);
    AtomicFileWriter writer(target, std::move(temp), fd);
    if (replacing) {
      // Only root can give the file away; for anyone else this is a no-op or fails
      // harmlessly. fchown may clear set-id bits, so the mode comes after.
      [[maybe_unused]] int kept_owner = ::fchown(fd, existing.st_uid, existing.st_gid);
      if (::fchmod(fd, existing.st_mode & 07777) != 0) return system_error(errno);
    }
    return writer;
  }
  return fail("could not find a free name for a temporary file");
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(other.fd_),
      finished_(other.finished_) {
  other.fd_ = -1;
  other.finished_ = true;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

Result<void> AtomicFileWriter::commit(std::uint64_t expected_size) {
  if (finished_) return fail("the file was already written");
  struct stat written {};
  if (::fstat(fd_, &written) != 0) {
    int err = errno;
    discard();
    return system_error(err);
  }
  if (static_cast<std::uint64_t>(written.st_size) != expected_size) {
    discard();
    return fail("only " + std::to_string(written.st_size) + " of " + std::to_string(expected_size) +
                " bytes reached the file");
  }
  if (::fsync(fd_) != 0) {
    int err = errno;
    discard();
    return system_error(err);
  }
  // close can report a failed write-back on network file systems.
  int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    int err = errno;
    discard();
    return system_error(err);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int err = errno;
    discard();
    return system_error(err);
  }
  finished_ = true;
  sync_folder(target_.parent_path());
  return {};
}

void AtomicFileWriter::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!finished_) ::unlink(temp_.c_str());
  finished_ = true;
}

}  // namespace kest
