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
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <system_error>

#include "services/text_extraction/extraction_protocol.h"

namespace kest {

namespace {

// Pages a process is asked for at a time, and how many it is kept asked for ahead of what it
// gave: enough that it never waits for the host, few enough that a search's start page comes
// soon after the search asks for it.
constexpr int kPagesPerRun = 4;
constexpr int kPagesAhead = 4;
// Pages handed on at once, and how long the first of a group may wait for the others.
constexpr std::size_t kPagesPerGroup = 32;
constexpr std::chrono::milliseconds kGroupWait{20};
// A page's text is a few kilobytes; a record claiming more than this is not the extractor's.
constexpr std::size_t kMaxPageBytes = std::size_t{64} << 20;

std::string system_text(int err) { return std::generic_category().message(err); }

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

std::string stopped(const std::string& why) { return "the text extractor stopped: " + why; }

// The processor time `pid` has used; zero when it cannot be read (the process has ended).
std::chrono::nanoseconds processor_time(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0) return {};
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// Whether `pid` has used a stall's worth of processor time since it had used `worked`: a process
// in the background may wait far longer than that for the processor on a busy machine.
bool working_since(pid_t pid, std::chrono::nanoseconds worked) {
  return processor_time(pid) - worked >= kExtractionStall;
}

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

struct TextExtraction::Process {
  pid_t pid = 0;
  UniqueFd pidfd;
  UniqueFd commands;
  UniqueFd output;
  bool background = true;
  // Guarded by the extraction's mutex: the runs asked for and not yet given, in order.
  std::deque<std::pair<int, int>> asked;
  int asked_pages = 0;
  bool told_to_end = false;
  bool gone = false;  // its reader has ended: nothing more is asked of it
  std::thread reader;
};

Result<std::unique_ptr<TextExtraction>> TextExtraction::start(const PdfChildCommand& extractor,
                                                             const std::filesystem::path& document,
                                                             PageClaims pages, unsigned processes,
                                                             ExtractionEvents events) {
  UniqueFd file(::open(document.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fail("cannot read " + document.string() + ": " + system_text(errno));
  auto size = file_size(file);
  if (!size) return fail(size.error());
  std::unique_ptr<TextExtraction> extraction(
      new TextExtraction(extractor, std::move(file), size.value(), std::move(pages), std::move(events)));
  for (unsigned n = 0; n < std::max(processes, 1u); ++n) {
    {
      std::lock_guard lock(extraction->mutex_);
      if (n > 0 && extraction->pages_.exhausted()) break;
    }
    auto launched = extraction->launch(true);
    // One process is enough to go on with.
    if (!launched && n == 0) return fail(launched.error());
    if (!launched) break;
  }
  return extraction;
}

TextExtraction::TextExtraction(PdfChildCommand extractor, UniqueFd file, std::int64_t size,
                               PageClaims pages, ExtractionEvents events)
    : extractor_(std::move(extractor)),
      file_(std::move(file)),
      size_(size),
      pages_(std::move(pages)),
      events_(std::move(events)) {}

Result<void> TextExtraction::launch(bool background) {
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

  // The one for searches at the normal priority, the others as the command says.
  PdfChildCommand command = extractor_;
  command.limits.background = background && extractor_.limits.background;
  // The processes share the document's descriptor: poppler reads it at offsets it gives, never
  // through the shared position.
  auto pid = start_pdf_child(command,
                             {child_commands.get(), child_output.get(), quiet.get(), file_.get(),
                              quiet.get()},
                             size_);
  if (!pid) return fail(pid.error());
  UniqueFd pidfd(pidfd_open(pid.value()));
  if (pidfd.get() < 0) {
    const int err = errno;
    stop_pdf_child(pid.value());
    return fail("the text extractor could not be watched: " + system_text(err));
  }
  auto process = std::make_unique<Process>();
  process->pid = pid.value();
  process->pidfd = std::move(pidfd);
  process->commands = std::move(commands);
  process->output = std::move(output);
  process->background = background;
  Process& started = *process;
  {
    std::lock_guard lock(mutex_);
    if (!background) foreground_ = &started;
    supply(started);
    ++running_;
    processes_.push_back(std::move(process));
  }
  started.reader = std::thread([this, &started] { read(started); });
  return {};
}

TextExtraction::~TextExtraction() {
  stopping_ = true;
  // Through the pidfd: once reaped, the process's number may belong to another.
  for (auto& process : processes_) ::syscall(SYS_pidfd_send_signal, process->pidfd.get(), SIGKILL, nullptr, 0);
  for (auto& process : processes_) {
    if (process->reader.joinable()) process->reader.join();
  }
}

void TextExtraction::supply(Process& process) {
  if (process.gone) return;
  while (process.asked_pages < kPagesAhead && (process.background || searching_)) {
    // The process working for a search may take over pages a background one has not given yet.
    auto run = process.background ? pages_.claim(kPagesPerRun) : pages_.take(kPagesPerRun);
    if (!run) break;
    process.asked.push_back(*run);
    process.asked_pages += run->second - run->first + 1;
    const std::string line = "do " + std::to_string(run->first) + " " + std::to_string(run->second) + "\n";
    // A process that cannot be told has ended: its reader tells why.
    ::send(process.commands.get(), line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  if ((process.background ? pages_.exhausted() : pages_.settled()) && !process.told_to_end) {
    process.told_to_end = true;
    ::shutdown(process.commands.get(), SHUT_WR);
  }
}

bool TextExtraction::given(Process& process, int page) {
  std::lock_guard lock(mutex_);
  if (process.asked.empty() || process.asked.front().first != page) return false;
  if (++process.asked.front().first > process.asked.front().second) process.asked.pop_front();
  --process.asked_pages;
  pages_.given(page);
  supply(process);
  // The process at the normal priority may be waiting for a search: it hears here that no page
  // is left for it.
  if (foreground_ != nullptr && foreground_ != &process) supply(*foreground_);
  return true;
}

bool TextExtraction::idle(Process& process) {
  std::lock_guard lock(mutex_);
  return process.asked_pages == 0 && !process.told_to_end;
}

void TextExtraction::go(int page) {
  std::lock_guard lock(mutex_);
  pages_.go(page);
}

void TextExtraction::hurry(bool searching) {
  {
    std::lock_guard lock(mutex_);
    searching_ = searching;
    if (!searching) return;
    if (foreground_ != nullptr) return supply(*foreground_);
    // Once every process has ended (or been told to), no new one may start: the end was told.
    // One that could not start is not tried again.
    if (pages_.settled() || running_ == 0 || stopping_ || foreground_tried_) return;
    foreground_tried_ = true;
  }
  // Without it the search goes on in the background.
  auto launched = launch(false);
  if (!launched) std::cerr << "kest: " << launched.error() << "\n";
}

void TextExtraction::finished(std::optional<std::string> failure) {
  std::optional<std::string> first_failure;
  {
    std::lock_guard lock(mutex_);
    if (failure && !failure_) failure_ = std::move(failure);
    // A process started for a search just as the others ended ends after them: the end is told once.
    if (--running_ > 0 || ended_) return;
    ended_ = true;
    first_failure = failure_;
  }
  if (!stopping_) events_.ended(std::move(first_failure));
}

void TextExtraction::read(Process& process) {
  using Clock = std::chrono::steady_clock;
  std::string buffer;
  std::vector<ExtractedPage> group;
  Clock::time_point group_started;
  Clock::time_point last_output = Clock::now();
  std::chrono::nanoseconds worked = processor_time(process.pid);
  bool opened = false;
  std::optional<std::string> failure;

  const auto flush = [&] {
    if (group.empty() || stopping_) return;
    events_.pages(std::move(group));
    group.clear();
  };
  // Takes every complete record from the buffer; false when the stream is not the extractor's.
  const auto parse = [&]() -> bool {
    std::size_t at = 0;
    for (;;) {
      const std::size_t line_end = buffer.find('\n', at);
      if (line_end == std::string::npos) break;
      const std::string head = buffer.substr(at, line_end - at);
      if (!opened) {
        int count = 0;
        if (std::sscanf(head.c_str(), "pages %d", &count) != 1 || count < 0) return false;
        opened = true;
        at = line_end + 1;
        continue;
      }
      int page = 0;
      unsigned long long bytes = 0;
      if (std::sscanf(head.c_str(), "%d %llu", &page, &bytes) != 2 || bytes > kMaxPageBytes) {
        return false;
      }
      if (buffer.size() - (line_end + 1) < bytes) break;
      if (!given(process, page)) return false;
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
    if (group.empty() && wait.count() <= 0 && (idle(process) || !working_since(process.pid, worked))) {
      // Waiting for a search or for the processor, not stalled.
      last_output = now;
      continue;
    }
    if (group.empty() && wait.count() <= 0) {
      failure = stopped("it worked " + std::to_string(kExtractionStall.count()) + " seconds without giving a page");
      ::syscall(SYS_pidfd_send_signal, process.pidfd.get(), SIGKILL, nullptr, 0);
      break;
    }
    pollfd watch{process.output.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
    if (ready < 0 && errno != EINTR) {
      failure = stopped("its output cannot be read: " + system_text(errno));
      break;
    }
    if (ready <= 0) continue;
    const ssize_t n = ::read(process.output.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = stopped("its output cannot be read: " + system_text(errno));
      break;
    }
    if (n == 0) break;
    last_output = Clock::now();
    worked = processor_time(process.pid);
    buffer.append(chunk, static_cast<std::size_t>(n));
    if (!parse()) {
      failure = stopped("it wrote something that is not page text");
      ::syscall(SYS_pidfd_send_signal, process.pidfd.get(), SIGKILL, nullptr, 0);
      break;
    }
  }
  flush();
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!failure && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failure = exit_text(status);
  {
    std::lock_guard lock(mutex_);
    process.gone = true;
    if (!failure && process.asked_pages > 0) failure = stopped("it ended before giving every page it was asked for");
  }
  finished(std::move(failure));
}

}  // namespace kest
