// "pdf.annotate": the document comes from the page and goes back to it through
// anonymous in-memory files over the bulk channel; the writer runs on the task pool.
#include "services/pdf_service.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "config/app_config.h"
#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/pdf/pdf_writer.h"

namespace kest {

namespace {

std::string system_text(int err) { return std::generic_category().message(err); }

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The bytes live in memory, not on any disk, and reach the web process by descriptor.
Result<std::shared_ptr<UniqueFd>> anonymous_file(const char* name) {
  int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return fail(std::string("cannot make room for the document: ") + system_text(errno));
  return std::make_shared<UniqueFd>(fd);
}

// The channel takes ownership of the descriptor it is given; the service keeps its own.
Result<int> duplicate(const UniqueFd& file) {
  int fd = ::fcntl(file.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("cannot make room for the document: ") + system_text(errno));
  return fd;
}

// The document as the page wrote it, mapped read-only. The file is sealed first:
// a web process that kept its descriptor can then neither change nor shorten
// the bytes while the writer reads them.
class ReceivedDocument {
 public:
  static Result<std::unique_ptr<ReceivedDocument>> open(const UniqueFd& file,
                                                        std::uint64_t written) {
    constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (::fcntl(file.get(), F_ADD_SEALS, kSeals) != 0) {
      return fail("cannot hold the document still: " + system_text(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
      return fail("cannot read the document from the page: " + system_text(errno));
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size != written) {
      return fail("the page reported " + std::to_string(written) + " bytes but handed over " +
                  std::to_string(size));
    }
    if (size == 0) return std::unique_ptr<ReceivedDocument>(new ReceivedDocument(nullptr, 0));
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file.get(), 0);
    if (data == MAP_FAILED) {
      return fail("cannot read the document from the page: " + system_text(errno));
    }
    return std::unique_ptr<ReceivedDocument>(new ReceivedDocument(data, size));
  }

  ~ReceivedDocument() {
    if (data_ != nullptr) ::munmap(data_, size_);
  }
  ReceivedDocument(const ReceivedDocument&) = delete;
  ReceivedDocument& operator=(const ReceivedDocument&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  ReceivedDocument(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

Result<void> write_all(const UniqueFd& file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(file.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot keep the annotated document: " + system_text(errno));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

struct AnnotateArgs {
  std::string input;
  std::string output;
  Json marks;
};

Result<AnnotateArgs> annotate_args(const Json& args) {
  const std::string call = "invalid arguments for pdf.annotate: ";
  auto transfer = [&](const char* key) -> Result<std::string> {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
      return fail(call + key + " must be a non-empty string");
    }
    return it->get<std::string>();
  };
  if (!args.is_object()) return fail(call + "arguments must be an object");
  auto input = transfer("input");
  if (!input) return fail(input.error());
  auto output = transfer("output");
  if (!output) return fail(output.error());
  auto marks = args.find("marks");
  if (marks == args.end() || !marks->is_array()) return fail(call + "marks must be a list");
  return AnnotateArgs{std::move(input.value()), std::move(output.value()), *marks};
}

void reply_on_main(Reply reply, Result<Json> result) {
  post_to_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

using Args = std::shared_ptr<const AnnotateArgs>;

// Main thread: the page reads the annotated document from its anonymous file.
void send(BulkChannel* bulk, Args args, const std::shared_ptr<UniqueFd>& output, std::uint64_t size,
          Reply reply) {
  bulk->send_to_page(args->output, output->release(), size, [reply, size](Result<void> sent) {
    if (!sent) {
      return reply(fail("cannot hand the annotated document to the page: " + sent.error()));
    }
    reply(Json{{"size", size}});
  });
}

// Task pool: the writer is CPU-bound and may take seconds on a long document.
void annotate(BulkChannel* bulk, Args args, std::shared_ptr<UniqueFd> input, std::uint64_t size,
              Reply reply) {
  auto received = ReceivedDocument::open(*input, size);
  if (!received) return reply_on_main(reply, fail(received.error()));
  auto annotated =
      annotate_pdf(received.value()->bytes(), args->marks, pdf_writer_options(builtin_config()));
  received.value().reset();
  input.reset();
  if (!annotated) return reply_on_main(reply, fail(annotated.error()));

  auto output = anonymous_file("kest-annotated");
  if (!output) return reply_on_main(reply, fail(output.error()));
  if (auto kept = write_all(*output.value(), annotated.value()); !kept) {
    return reply_on_main(reply, fail(kept.error()));
  }
  const std::uint64_t out_size = annotated.value().size();
  annotated.value() = std::string();  // the anonymous file holds the bytes from here on
  post_to_main([bulk, args, reply, output = output.value(), out_size] {
    send(bulk, args, output, out_size, reply);
  });
}

// Main thread: the page writes the document into an anonymous file.
void receive(BulkChannel* bulk, Args args, Reply reply) {
  auto input = anonymous_file("kest-document");
  if (!input) return reply(fail(input.error()));
  auto page_fd = duplicate(*input.value());
  if (!page_fd) return reply(fail(page_fd.error()));
  bulk->receive_from_page(
      args->input, page_fd.value(),
      // The input moves along rather than being shared: its memory goes once the writer is done.
      [bulk, args, reply, input = input.value()](Result<std::uint64_t> written) mutable {
        if (!written) {
          return reply(fail("cannot take the document from the page: " + written.error()));
        }
        TaskPool::shared().run(
            [bulk, args, reply, input = std::move(input), size = written.value()]() mutable {
              annotate(bulk, args, std::move(input), size, reply);
            });
      });
}

class PdfService final : public Service {
 public:
  explicit PdfService(const HostEnvironment& env) : bulk_(env.bulk) {}
  std::string_view name() const override { return "pdf"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op != "annotate") return reply(fail("unknown operation: pdf." + std::string(op)));
    auto parsed = annotate_args(args);
    if (!parsed) return reply(fail(parsed.error()));
    receive(bulk_, std::make_shared<AnnotateArgs>(std::move(parsed.value())), std::move(reply));
  }

 private:
  BulkChannel* bulk_;  // the host keeps the channel for the whole run
};

}  // namespace

std::unique_ptr<Service> make_pdf_service(HostEnvironment& env) {
  return std::make_unique<PdfService>(env);
}

}  // namespace kest
