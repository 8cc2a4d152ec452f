// Starting, limiting and watching the writer's process. fork and exec by hand:
// the limits must hold from the writer's first instruction, and posix_spawn has
// no step that sets them.
#include "services/pdf_child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "services/pdf_child_protocol.h"

#ifndef KEST_PDF_WRITER_INSTALL_PATH
#error "KEST_PDF_WRITER_INSTALL_PATH must name the installed writer relative to the binary's folder"
#endif

namespace kest {

namespace fs = std::filesystem;

namespace {

// Starts the PDF writer as a child process under resource limits and turns the way it ends into a
// document size or an error text. Arguments and limits are built before fork; the child then
// arranges its signals, descriptors and limits and calls exec. One entry point waits against a
// wall clock, reaps the child and judges its status and output, while the other returns the
// process ID and leaves watching and reaping to the caller. A process ID may be signalled only
// until it is reaped, so killing comes before reaping.
std::string system_text(int err) { return std::generic_category().message(err); }

Error stopped(const std::string& why) { return fail("the PDF writer stopped: " + why); }

// Whole seconds are written as seconds and anything else in milliseconds: 1000 gives "1 second",
// 90000 "90 seconds" and 1500 "1500 ms".
std::string duration_text(std::chrono::milliseconds span) {
  if (span.count() % 1000 != 0) return std::to_string(span.count()) + " ms";
  const auto seconds = span.count() / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Rounds down: the shift divides by 1048576, so 3.5 MiB is shown as "3 MiB".
std::string mib_text(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Tests before adding, because a sum that wrapped around would turn a huge limit into a tiny one.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Stops at the maximum as the addition does; a zero `b` is tested first because it would be the
// divisor.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

struct Limit {
  int resource;
  rlimit value;
};

// A limit above the host's own hard limit cannot be set; the lower one holds then.
Limit clamped(int resource, rlim_t soft, rlim_t hard) {
  rlimit current{};
  if (::getrlimit(resource, &current) == 0 && current.rlim_max != RLIM_INFINITY) {
    hard = std::min(hard, current.rlim_max);
  }
  // The soft value may not exceed the hard one. With 60 and 65 wanted and a host maximum of 62,
  // the result is 60 and 62; with a maximum of 50, both become 50.
  return {resource, {std::min(soft, hard), hard}};
}

// With the default 2 GiB, a document of 100 MiB gets 2048 + 600 = 2648 MiB.
std::uint64_t memory_limit(const PdfChildLimits& limits, std::uint64_t document_size) {
  return saturating_add(limits.memory_bytes, saturating_mul(document_size, 6));
}

std::array<Limit, 5> limits_for(const PdfChildLimits& limits, std::uint64_t memory) {
  const auto cpu = static_cast<rlim_t>(limits.cpu_time.count());
  return {{
      clamped(RLIMIT_AS, memory, memory),
      // SIGXCPU at the soft limit; the hard one stops a process that ignores it.
      clamped(RLIMIT_CPU, cpu, cpu + 5),
      // The output file lives in memory too.
      clamped(RLIMIT_FSIZE, memory, memory),
      clamped(RLIMIT_CORE, 0, 0),
      clamped(RLIMIT_NOFILE, 64, 64),
  }};
}

// The child between fork and exec. Only async-signal-safe calls from here on:
// the host's other threads may hold locks (malloc's among them) that this copy
// of the process would never see released.
[[noreturn]] void become_writer(const char* program, char* const* argv,
                                const std::array<int, pdf_child::kDescriptorCount>& sources,
                                const std::array<Limit, 5>& limits, bool background, pid_t host) {
  // The set of blocked signals survives exec, so the writer would otherwise inherit whatever the
  // forking thread had blocked.
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  // Exec resets handlers but keeps ignored signals ignored, so each one is set back to its
  // default. The calls for SIGKILL and SIGSTOP fail, which does no harm here.
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &plain, nullptr);

  // The writer ends with the host, and can never gain privileges.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the host died before the death signal was requested, that signal would never come; a
  // changed parent reveals this.
  if (::getppid() != host) ::_exit(126);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  if (background) {
    sched_param idle{};
    ::sched_setscheduler(0, SCHED_IDLE, &idle);
  }

  // Every source moves above the target numbers first, so that placing one
  // descriptor never overwrites a source still to be placed.
  std::array<int, pdf_child::kDescriptorCount> high{};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // F_DUPFD picks the lowest free number from kDescriptorCount upwards. Without it, a source
    // that is itself number 0 would be lost when another is placed there.
    high[i] = ::fcntl(sources[i], F_DUPFD, pdf_child::kDescriptorCount);
    if (high[i] < 0) ::_exit(126);
  }
  for (std::size_t i = 0; i < high.size(); ++i) {
    // dup2 clears close-on-exec on the target, so these descriptors stay open in the writer
    // although their sources are closed on exec.
    if (::dup2(high[i], static_cast<int>(i)) < 0) ::_exit(126);
  }
  ::close_range(pdf_child::kDescriptorCount, ~0U, 0);

  // Set after the descriptors are placed: with many files open in the host, the copies above may
  // get numbers that the limit of 64 would refuse.
  for (const Limit& limit : limits) {
    if (::setrlimit(limit.resource, &limit.value) != 0) ::_exit(126);
  }
  // The writer gets an empty environment, so no variable of the host can influence it.
  char* const no_environment[] = {nullptr};
  ::execve(program, argv, no_environment);
  ::_exit(127);
}

// False when the deadline passed first.
bool wait_for_exit(int pidfd, std::chrono::milliseconds wall_time) {
  // One fixed deadline on the steady clock: interrupted polls do not extend it, and changes to the
  // system time do not move it.
  const auto deadline = std::chrono::steady_clock::now() + wall_time;
  for (;;) {
    // Rounded up, so that a remaining 0.4 ms waits 1 ms and does not count as expired.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{pidfd, POLLIN, 0};
    const int ready =
        ::poll(&watch, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX)));
    if (ready > 0) return true;
    // Any other poll error counts as not finished, which makes the caller kill the process.
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Called through syscall(): glibc 2.36's <sys/pidfd.h> declares it without C linkage.
int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Blocks until the child ends and frees its process ID, which the system may then give to another
// process.
std::optional<int> reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

std::string report_text(const UniqueFd& report) {
  auto text = read_start(report, pdf_child::kMaxReportBytes);
  if (!text) return {};
  std::string& value = text.value();
  // Cuts the text at the first NUL. Without one, find returns npos, the largest value, and the
  // minimum keeps the full size.
  value.resize(std::min(value.find('\0'), value.size()));
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

Result<std::uint64_t> written_document(const UniqueFd& output, std::string_view expected_start) {
  auto size = file_size(output);
  if (!size) return stopped("its document cannot be read: " + size.error());
  // A file shorter than the expected start yields a shorter string, so it fails the comparison
  // below.
  auto start = read_start(output, expected_start.size());
  if (size.value() == 0 || !start || start.value() != expected_start) {
    return stopped(expected_start == kPdfStart ? "it wrote no PDF document" : "it wrote no answer");
  }
  // The writer's writes moved the offset that the page's reader starts from.
  if (::lseek(output.get(), 0, SEEK_SET) != 0) {
    return stopped("its document cannot be read: " + system_text(errno));
  }
  return size.value();
}

Result<std::uint64_t> outcome(int status, const PdfChildCommand& command, std::uint64_t memory,
                              const UniqueFd& report, const PdfChildFiles& files) {
  // The signal is tested first because an exit status has meaning only for a process that exited
  // by itself.
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) {
      return stopped("it used more than " + duration_text(command.limits.cpu_time) +
                     " of processor time");
    }
    if (signal == SIGXFSZ) return stopped("its document grew past " + mib_text(memory));
    const char* name = ::sigdescr_np(signal);
    return stopped("it ended on signal " + std::to_string(signal) + " (" +
                   (name != nullptr ? name : "unknown") + ")");
  }
  const int code = WEXITSTATUS(status);
  if (code == pdf_child::kRefusedStatus) {
    std::string text = report_text(report);
    // A refusal without a text falls through and is reported by its exit status.
    if (!text.empty()) return fail(text);
  }
  if (code != 0) return stopped("it exited with status " + std::to_string(code));
  return written_document(files.output, files.output_start);
}

}  // namespace

std::optional<fs::path> find_helper_program(const fs::path& executable, const char* name,
                                            const char* install_path) {
  const fs::path folder = executable.parent_path();
  for (const fs::path& candidate : {folder / name, (folder / install_path).lexically_normal()}) {
    // Folders can pass the access test as well, so the candidate must also be a regular file.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> find_pdf_writer(const fs::path& executable) {
  return find_helper_program(executable, kPdfWriterProgram, KEST_PDF_WRITER_INSTALL_PATH);
}

std::optional<fs::path> running_executable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

Result<std::uint64_t> run_pdf_child(const PdfChildCommand& command, const PdfChildFiles& files) {
  // Checked before fork to give a clear error; a failed exec would show only as exit status 127.
  if (::access(command.program.c_str(), X_OK) != 0) {
    return fail("the PDF writer is missing: " + command.program.string());
  }
  auto report = anonymous_file("kest-pdf-report");
  if (!report) return fail(report.error());
  UniqueFd quiet(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (quiet.get() < 0) return fail("the PDF writer could not start: " + system_text(errno));

  // Everything the child needs is made before fork: it may not allocate.
  std::vector<std::string> words{command.program.string()};
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of `words`, which must not change or go away before fork.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::uint64_t memory = memory_limit(command.limits, files.document_size);
  const auto limits = limits_for(command.limits, memory);
  // The position is the descriptor number in the writer: 0 request, 1 report, 2 /dev/null, 3
  // document, 4 output.
  const std::array<int, pdf_child::kDescriptorCount> sources{
      files.request.get(), report.value()->get(), quiet.get(), files.document.get(),
      files.output.get()};
  // Taken before fork, so the child can compare it with its parent.
  const pid_t host = ::getpid();

  const pid_t pid = ::fork();
  if (pid < 0) return fail("the PDF writer could not start: " + system_text(errno));
  if (pid == 0) become_writer(argv[0], argv.data(), sources, limits, command.limits.background, host);

  UniqueFd pidfd(pidfd_open(pid));
  // Saved at once, since the calls that follow may overwrite errno.
  const int watch_error = errno;
  const bool finished = pidfd.get() >= 0 && wait_for_exit(pidfd.get(), command.limits.wall_time);
  // Also reached when the process could not be watched; without the kill, the reaping below could
  // block for as long as the writer runs.
  if (!finished) ::kill(pid, SIGKILL);  // not yet reaped, so the number is still this child's
  const auto status = reap(pid);
  if (pidfd.get() < 0)
    return fail("the PDF writer could not be watched: " + system_text(watch_error));
  if (!finished) return stopped("it took longer than " + duration_text(command.limits.wall_time));
  if (!status) return stopped("its end went unseen");
  return outcome(*status, command, memory, *report.value(), files);
}

// The document's size only raises the memory limit. A failed exec is not reported here: the caller
// gets a process ID and later sees status 127.
Result<pid_t> start_pdf_child(const PdfChildCommand& command, const std::array<int, 5>& descriptors,
                              std::uint64_t document_size) {
  const std::string program = command.program.filename().string();
  if (::access(command.program.c_str(), X_OK) != 0) {
    return fail(program + " is missing: " + command.program.string());
  }
  std::vector<std::string> words{command.program.string()};
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto limits = limits_for(command.limits, memory_limit(command.limits, document_size));
  const pid_t host = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return fail(program + " could not start: " + system_text(errno));
  if (pid == 0) become_writer(argv[0], argv.data(), descriptors, limits, command.limits.background, host);
  return pid;
}

// Call it once for each process: after the reaping, the same number may name an unrelated process.
void stop_pdf_child(pid_t pid) {
  ::kill(pid, SIGKILL);  // not yet reaped, so the number is still this child's
  reap(pid);
}

}  // namespace kest
