// The reader: parses the extractor's records, hands pages on in small groups (soon after each
// arrives, so that a search waiting for them hears of them at once), and tells why it ended.
#include "services/text_extraction/text_extraction.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "services/text_extraction/extraction_protocol.h"

namespace kest {

namespace {

// Pages handed on at once, and how long the first of a group may wait for the others.
constexpr std::size_t kPagesPerGroup = 32;
constexpr std::chrono::milliseconds kGroupWait{20};
// A page's text is a few kilobytes; a record claiming more than this is not the extractor's.
constexpr std::size_t kMaxPageBytes = std::size_t{64} << 20;

std::string system_text(int err) { return std::generic_category().message(err); }

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

std::string stopped(const std::string& why) { return "the text extractor stopped: " + why; }

std::string exit_text(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) return stopped("it used all the processor time it may use");
    const char* name = ::sigdescr_np(signal);
    return stopped("it ended on signal " + std::to_string(signal) + " (" +
                   (name != nullptr ? name : "unknown") + ")");
  }
  if (WEXITSTATUS(status) == 1) return stopped("poppler could not open the document");
  return stopped("it exited with status " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace

Result<std::unique_ptr<TextExtraction>> TextExtraction::start(
    const PdfChildCommand& extractor, const std::filesystem::path& document,
    const std::vector<std::pair<int, int>>& kept, int from, ExtractionEvents events) {
  UniqueFd file(::open(document.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fail("cannot read " + document.string() + ": " + system_text(errno));
  auto size = file_size(file);
  if (!size) return fail(size.error());
  // Commands go over a socket: a write to an extractor that has ended fails instead of raising
  // SIGPIPE in the host.
  int command_pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, command_pair) != 0) {
    return fail("the text extractor could not start: " + system_text(errno));
  }
  UniqueFd commands(command_pair[0]);
  UniqueFd child_commands(command_pair[1]);
  int output_pipe[2];
  if (::pipe2(output_pipe, O_CLOEXEC) != 0) {
    return fail("the text extractor could not start: " + system_text(errno));
  }
  UniqueFd output(output_pipe[0]);
  UniqueFd child_output(output_pipe[1]);
  UniqueFd quiet(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (quiet.get() < 0) return fail("the text extractor could not start: " + system_text(errno));

  auto pid = start_pdf_child(extractor,
                             {child_commands.get(), child_output.get(), quiet.get(), file.get(),
                              quiet.get()},
                             size.value());
  if (!pid) return fail(pid.error());
  UniqueFd pidfd(pidfd_open(pid.value()));
  if (pidfd.get() < 0) {
    const int err = errno;
    stop_pdf_child(pid.value());
    return fail("the text extractor could not be watched: " + system_text(err));
  }
  std::unique_ptr<TextExtraction> extraction(
      new TextExtraction(pid.value(), std::move(pidfd), std::move(commands), std::move(output)));
  for (const auto& [first, last] : kept) {
    extraction->send("skip " + std::to_string(first) + " " + std::to_string(last) + "\n");
  }
  extraction->go(from);
  extraction->reader_ = std::thread([raw = extraction.get(), events = std::move(events)]() mutable {
    raw->read(std::move(events));
  });
  return extraction;
}

TextExtraction::TextExtraction(pid_t pid, UniqueFd pidfd, UniqueFd commands, UniqueFd output)
    : pid_(pid), pidfd_(std::move(pidfd)), commands_(std::move(commands)), output_(std::move(output)) {}

TextExtraction::~TextExtraction() {
  stopping_ = true;
  // Through the pidfd: once reaped, the process's number may belong to another.
  ::syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0);
  if (reader_.joinable()) reader_.join();
}

bool TextExtraction::send(const std::string& line) {
  return ::send(commands_.get(), line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
         static_cast<ssize_t>(line.size());
}

void TextExtraction::go(int page) { send("go " + std::to_string(page) + "\n"); }

void TextExtraction::read(ExtractionEvents events) {
  using Clock = std::chrono::steady_clock;
  std::string buffer;
  std::vector<ExtractedPage> group;
  Clock::time_point group_started;
  Clock::time_point last_output = Clock::now();
  std::optional<int> page_count;
  int given = 0;
  std::optional<std::string> failure;

  const auto flush = [&] {
    if (group.empty() || stopping_) return;
    given += static_cast<int>(group.size());
    events.pages(std::move(group));
    group.clear();
  };
  // Takes every complete record from the buffer; false when the stream is not the extractor's.
  const auto parse = [&]() -> bool {
    std::size_t at = 0;
    for (;;) {
      const std::size_t line_end = buffer.find('\n', at);
      if (line_end == std::string::npos) break;
      const std::string head = buffer.substr(at, line_end - at);
      if (!page_count) {
        int count = 0;
        if (std::sscanf(head.c_str(), "pages %d", &count) != 1 || count < 0) return false;
        page_count = count;
        at = line_end + 1;
        continue;
      }
      int page = 0;
      unsigned long long bytes = 0;
      if (std::sscanf(head.c_str(), "%d %llu", &page, &bytes) != 2 || page < 1 ||
          page > *page_count || bytes > kMaxPageBytes) {
        return false;
      }
      if (buffer.size() - (line_end + 1) < bytes) break;
      if (group.empty()) group_started = Clock::now();
      group.push_back({page, buffer.substr(line_end + 1, bytes)});
      at = line_end + 1 + bytes;
    }
    buffer.erase(0, at);
    return true;
  };

  char chunk[65536];
  for (;;) {
    const auto now = Clock::now();
    if (group.size() >= kPagesPerGroup || (!group.empty() && now - group_started >= kGroupWait)) {
      flush();
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        group.empty() ? last_output + kExtractionStall - now : group_started + kGroupWait - now);
    if (group.empty() && wait.count() <= 0) {
      failure = stopped("it gave no page for " + std::to_string(kExtractionStall.count()) + " seconds");
      ::syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0);
      break;
    }
    pollfd watch{output_.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
    if (ready < 0 && errno != EINTR) {
      failure = stopped("its output cannot be read: " + system_text(errno));
      break;
    }
    if (ready <= 0) continue;
    const ssize_t n = ::read(output_.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = stopped("its output cannot be read: " + system_text(errno));
      break;
    }
    if (n == 0) break;
    last_output = Clock::now();
    buffer.append(chunk, static_cast<std::size_t>(n));
    if (!parse()) {
      failure = stopped("it wrote something that is not page text");
      ::syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0);
      break;
    }
  }
  flush();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopping_) return;
  if (!failure && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failure = exit_text(status);
  events.ended(std::move(failure));
}

}  // namespace kest
