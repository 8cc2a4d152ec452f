// "fs.read" and "fs.write": whole files by path, only for granted paths, bytes by descriptor.
#include "services/file_service.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/atomic_file_writer.h"
#include "services/granted_file.h"

namespace kest {

namespace {

// Serves whole-file reads and writes by moving each request between the task pool, where files are
// checked, opened and committed, and the main thread, where the bulk channel is started. A read
// opens the file on the pool and then hands its descriptor to the channel. A write creates a
// temporary file on the pool, lets the channel fill it, and returns to the pool to commit it over
// the target. The bytes travel under the transfer name, so the reply carries just a size, null or
// an error.
struct FileArgs {
  std::string path;
  std::string transfer;
};

// Checks form only. An empty path passes here and is refused later by the grant check.
Result<FileArgs> file_args(std::string_view op, const Json& args) {
  auto path = args.find("path");
  auto transfer = args.find("transfer");
  const std::string call = "invalid arguments for fs." + std::string(op);
  if (path == args.end() || !path->is_string()) return fail(call + ": path must be a string");
  if (transfer == args.end() || !transfer->is_string() ||
      transfer->get_ref<const std::string&>().empty()) {
    return fail(call + ": transfer must be a non-empty string");
  }
  return FileArgs{path->get<std::string>(), transfer->get<std::string>()};
}

// For answers that arise on a pool thread. The result is moved into the closure because the
// caller's frame is gone by the time it runs.
void reply_on_main(Reply reply, Result<Json> result) {
  post_to_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

std::string write_failure(const std::string& path, const std::string& reason) {
  return "failed to write file at path: " + path + ": " + reason;
}

class FileService final : public Service {
 public:
  explicit FileService(const HostEnvironment& env) : env_(env) {}
  std::string_view name() const override { return "fs"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op != "read" && op != "write") {
      return reply(fail("unknown operation: fs." + std::string(op)));
    }
    auto parsed = file_args(op, args);
    if (!parsed) return reply(fail(parsed.error()));
    // Anything past this line is a write, since other operations were turned away above.
    if (op == "read") return read(std::move(parsed.value()), std::move(reply));
    write(std::move(parsed.value()), std::move(reply));
  }

 private:
  void read(FileArgs args, Reply reply) {
    TaskPool::shared().run([env = env_, args = std::move(args), reply = std::move(reply)] {
      auto opened = open_granted_for_reading(*env.granted, args.path);
      if (!opened) return reply_on_main(reply, fail(opened.error()));
      // From here the descriptor belongs to the channel, so nothing in this file closes it.
      post_to_main([env, args, reply, file = opened.value()] {
        env.bulk->send_to_page(
            args.transfer, file.fd, file.size,
            [reply, path = args.path, size = file.size](Result<void> sent) {
              if (!sent) {
                return reply(fail("failed to read file at path: " + path + ": " + sent.error()));
              }
              reply(Json{{"size", size}});
            });
      });
    });
  }

  void write(FileArgs args, Reply reply) {
    TaskPool::shared().run([env = env_, args = std::move(args), reply = std::move(reply)] {
      // File work uses the canonical path returned here, while error texts keep the path as the
      // page gave it.
      auto target = env.granted->check(args.path);
      if (!target) return reply_on_main(reply, fail(target.error()));
      auto begun = AtomicFileWriter::begin(target.value());
      if (!begun) return reply_on_main(reply, fail(write_failure(args.path, begun.error())));
      // The writer cannot be copied, yet it must live through the hop to the main thread and back
      // to the pool, so the closures share one.
      auto writer = std::make_shared<AtomicFileWriter>(std::move(begun.value()));
      // The channel takes ownership of the descriptor it gets; the writer keeps its own to sync.
      int page_fd = ::fcntl(writer->fd(), F_DUPFD_CLOEXEC, 0);
      if (page_fd < 0) {
        // Saved first because the cleanup in discard may overwrite errno.
        int err = errno;
        writer->discard();
        return reply_on_main(reply,
                             fail(write_failure(args.path, std::generic_category().message(err))));
      }
      post_to_main([env, args, reply, writer, page_fd] {
        env.bulk->receive_from_page(
            args.transfer, page_fd,
            [reply, writer, path = args.path](Result<std::uint64_t> written) {
              // Back to the pool, because commit syncs the file and its folder and may wait on the
              // disk.
              TaskPool::shared().run([reply, writer, path, written] {
                if (!written) {
                  writer->discard();
                  return reply_on_main(reply, fail(write_failure(path, written.error())));
                }
                // The channel's count is the expected size: if it reports 4096 bytes and the file
                // holds 4000, commit fails and the old target stays. A failed commit removes the
                // temporary file itself, so no discard follows.
                auto committed = writer->commit(written.value());
                if (!committed) {
                  return reply_on_main(reply, fail(write_failure(path, committed.error())));
                }
                reply_on_main(reply, Json(nullptr));
              });
            });
      });
    });
  }

  HostEnvironment env_;  // a copy: the environment the host passes in does not outlive set-up
};

}  // namespace

std::unique_ptr<Service> make_file_service(HostEnvironment& env) {
  return std::make_unique<FileService>(env);
}

}  // namespace kest
