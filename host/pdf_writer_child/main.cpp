// kest-pdf-writer: the PDF writer in a process of its own. The host starts it
// with the request, the document and an empty output file on fixed descriptors
// and resource limits already set; whatever a hostile document does here, it
// does to this process only.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/write_fully.h"
#include "services/pdf/pdf_writer.h"
#include "services/pdf_child_protocol.h"

namespace {

using namespace kest;

std::string system_text(int err) { return std::generic_category().message(err); }

// The text is cut to kMaxReportBytes before it goes out, and a failed write is ignored: the
// returned status, which run() passes on as the exit status, still tells of the refusal.
int refuse(std::string_view text) {
  write_fully(pdf_child::kReportFd, text.substr(0, pdf_child::kMaxReportBytes));
  return pdf_child::kRefusedStatus;
}

// Written before any document is read: when memory runs out there is none to build it with.
char out_of_memory_text[160];

// Called by operator new when an allocation fails. A new handler that returns makes operator new
// try again, so this one has to end the process; _exit does that without running destructors or
// exit handlers, which might allocate.
void out_of_memory() {
  write_fully(pdf_child::kReportFd, out_of_memory_text);
  ::_exit(pdf_child::kRefusedStatus);
}

void prepare_out_of_memory_report() {
  rlimit limit{};
  // The soft limit is in bytes and the shift turns it into MiB: 536870912 >> 20 gives 512. Without
  // a limit there is no number to name, hence the other wording.
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    std::snprintf(out_of_memory_text, sizeof out_of_memory_text,
                  "the PDF writer stopped: the document needs more than the %llu MiB of memory "
                  "it may use",
                  static_cast<unsigned long long>(limit.rlim_cur >> 20));
  } else {
    std::snprintf(out_of_memory_text, sizeof out_of_memory_text,
                  "the PDF writer stopped: the document needs more memory than there is");
  }
  // Installed last, so that the handler finds its text already in place.
  std::set_new_handler(out_of_memory);
}

// Reads up to end of file; on a pipe that comes only once every write end is closed. An empty
// request is returned as an empty string and left to decode_request, while nullopt means that a
// read failed, which run() words from errno.
std::optional<std::string> read_request() {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(pdf_child::kRequestFd, buffer, sizeof buffer);
    // A signal arrived before any byte was read, so trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The document stays in the host's anonymous file; mapping it costs no copy.
class MappedDocument {
 public:
  static Result<MappedDocument> open(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      return fail("cannot read the document from the page: " + system_text(errno));
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty document becomes a null pointer with size 0 and
    // bytes() gives an empty view.
    if (size == 0) return MappedDocument(nullptr, 0);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
      return fail("cannot read the document from the page: " + system_text(errno));
    }
    return MappedDocument(data, size);
  }
  // Clearing the source's pointer leaves one owner, so the mapping is released once. The source
  // keeps its size_, which its destructor does not look at because it tests data_.
  MappedDocument(MappedDocument&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
  MappedDocument(const MappedDocument&) = delete;
  ~MappedDocument() {
    if (data_ != nullptr) ::munmap(data_, size_);
  }

  // The view points into the mapping and must not be used after this object is gone.
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedDocument(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

int run() {
  auto text = read_request();
  if (!text) return refuse("the PDF writer cannot read its request: " + system_text(errno));
  auto request = pdf_child::decode_request(*text);
  if (!request) return refuse(request.error());
  auto document = MappedDocument::open(pdf_child::kDocumentFd);
  if (!document) return refuse(document.error());

  // Marks and options are used only when the job is not annotation_names; the result of either job
  // takes the same way out below. The whole result exists before the first byte is written, so a
  // refusal up to here leaves the output untouched.
  auto annotated =
      request.value().job == pdf_child::Job::annotation_names
          ? read_annotation_names(document.value().bytes())
          : annotate_pdf(document.value().bytes(), request.value().marks, request.value().options);
  if (!annotated) return refuse(annotated.error());
  if (!write_fully(pdf_child::kOutputFd, annotated.value())) {
    return refuse("cannot keep the annotated document: " + system_text(errno));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments, or a terminal where the request should be, mean that somebody started the program
  // by hand. Status 2 and stderr are used then, since the report descriptor may not exist.
  if (argc != 1 || ::isatty(pdf_child::kRequestFd)) {
    std::fprintf(stderr, "%s: Kest starts this program to write annotated PDF documents\n",
                 argc > 0 ? argv[0] : "kest-pdf-writer");
    return 2;
  }
  prepare_out_of_memory_report();
  return run();
}
