// Temporary file, fsync, rename, fsync of the folder: the replacement is all or nothing.
// The temporary file is made unnamed (O_TMPFILE) and named only just before the rename.
#include "services/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <system_error>

namespace kest {

namespace fs = std::filesystem;

namespace {

Error system_error(int err) { return fail(std::generic_category().message(err)); }

constexpr std::string_view kTempMark = ".kest-";
constexpr std::size_t kSuffixDigits = 12;

// A save killed between naming its file and the rename, or one on a file system without
// O_TMPFILE, leaves a named file; a minute without a write means nobody is writing it any more.
constexpr auto kStaleAfter = std::chrono::minutes(1);

// The kernel and the file system both have to support unnamed files.
bool unnamed_files_unsupported(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT;
}

// Hidden, unique and short enough for any file name the target may have.
std::string temp_name(const std::string& target_name, std::mt19937_64& random) {
  constexpr std::size_t kKeptNameBytes = 200;  // leaves room for the suffix within NAME_MAX
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix(kSuffixDigits, '0');
  for (char& c : suffix) c = kHex[random() & 15];
  return "." + target_name.substr(0, kKeptNameBytes) + std::string(kTempMark) + suffix;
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

  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  remove_stale_temporary_files(folder, kStaleAfter);
  // A new file is created 0666 so that the kernel applies the umask and any
  // default ACL of the folder, as for any other file the user saves.
  const mode_t mode = replacing ? 0600 : 0666;
  auto made = [&]() -> Result<AtomicFileWriter> {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return AtomicFileWriter(target, fs::path(), fd);
    if (!unnamed_files_unsupported(errno)) return system_error(errno);
    const std::string name = target.filename().string();
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path temp = folder / temp_name(name, random);
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return system_error(errno);
      return AtomicFileWriter(target, std::move(temp), fd);
    }
    return fail("could not find a free name for a temporary file");
  }();
  if (!made || !replacing) return made;
  // Only root can give the file away; for anyone else this is a no-op or fails
  // harmlessly. fchown may clear set-id bits, so the mode comes after.
  const int fd = made.value().fd();
  [[maybe_unused]] int kept_owner = ::fchown(fd, existing.st_uid, existing.st_gid);
  if (::fchmod(fd, existing.st_mode & 07777) != 0) return system_error(errno);
  return made;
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
  if (anonymous()) {
    if (auto named = name_anonymous_file(); !named) {
      discard();
      return named;
    }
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

Result<void> AtomicFileWriter::name_anonymous_file() {
  // linkat cannot replace the target, so the file takes a hidden name first and the rename
  // replaces the target in one step. AT_EMPTY_PATH needs a capability most users lack; the
  // descriptor's entry under /proc names the same file for everyone.
  const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  const std::string fd_entry = "/proc/self/fd/" + std::to_string(fd_);
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temp = folder / temp_name(target_.filename().string(), random);
    if (::linkat(fd_, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, fd_entry.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = std::move(temp);
      return {};
    }
    if (errno != EEXIST) return system_error(errno);
  }
  return fail("could not find a free name for a temporary file");
}

void AtomicFileWriter::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!finished_ && !temp_.empty()) ::unlink(temp_.c_str());
  finished_ = true;
}

bool is_temporary_file_name(std::string_view name) {
  if (name.size() < 1 + 1 + kTempMark.size() + kSuffixDigits || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffixDigits);
  const std::string_view mark = name.substr(name.size() - kSuffixDigits - kTempMark.size(), kTempMark.size());
  return mark == kTempMark && suffix.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void remove_stale_temporary_files(const fs::path& folder, fs::file_time_type::duration age) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    if (!is_temporary_file_name(entry.path().filename().string())) continue;
    std::error_code stat_error;
    // A link or folder of that name is not one of ours.
    if (!entry.is_regular_file(stat_error) || entry.is_symlink(stat_error)) continue;
    const auto written = entry.last_write_time(stat_error);
    if (stat_error || now - written < age) continue;
    fs::remove(entry.path(), stat_error);  // a folder we may not write keeps them: not our concern
  }
}

}  // namespace kest
