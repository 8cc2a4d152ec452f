// "image.decodeTiff": the file comes from the page and the PNG goes back to it
// through anonymous in-memory files over the bulk channel; the decoding runs on
// the task pool, never on the main thread.
#include "services/image_service.h"

#include <memory>
#include <string>
#include <utility>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/image/png_writer.h"
#include "services/image/tiff_picture.h"
#include "services/pdf_child_files.h"

namespace kest {

namespace {

struct Transfer {
  std::string input;
  std::string output;
};

Result<Transfer> transfer_args(const Json& args) {
  const std::string call = "invalid arguments for image.decodeTiff: ";
  if (!args.is_object()) return fail(call + "arguments must be an object");
  Transfer transfer;
  for (auto [key, into] : {std::pair{"input", &transfer.input}, std::pair{"output", &transfer.output}}) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
      return fail(call + key + " must be a non-empty string");
    }
    *into = it->get<std::string>();
  }
  return transfer;
}

void reply_on_main(Reply reply, Result<Json> result) {
  post_to_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

// Task pool: libtiff and the PNG encoder may take seconds on a large scan.
void decode(BulkChannel* bulk, Transfer transfer, std::shared_ptr<UniqueFd> input, Reply reply) {
  auto picture = read_tiff_picture(input->get());
  input.reset();
  if (!picture) return reply_on_main(reply, fail(picture.error()));
  const std::string png = encode_png(picture.value());
  auto output = anonymous_file("kest-picture");
  if (!output) return reply_on_main(reply, fail(output.error()));
  if (auto written = write_all(*output.value(), png); !written) return reply_on_main(reply, fail(written.error()));
  const Json answer{{"width", picture.value().width}, {"height", picture.value().height}, {"size", png.size()}};
  post_to_main([bulk, key = transfer.output, output = output.value(), size = png.size(), answer, reply] {
    bulk->send_to_page(key, output->release(), size, [answer, reply](Result<void> sent) {
      if (!sent) return reply(fail("cannot hand the picture to the page: " + sent.error()));
      reply(answer);
    });
  });
}

class ImageService final : public Service {
 public:
  explicit ImageService(const HostEnvironment& env) : bulk_(env.bulk) {}
  std::string_view name() const override { return "image"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op != "decodeTiff") return reply(fail("unknown operation: image." + std::string(op)));
    auto transfer = transfer_args(args);
    if (!transfer) return reply(fail(transfer.error()));
    auto input = anonymous_file("kest-tiff");
    if (!input) return reply(fail(input.error()));
    auto page_fd = duplicate(*input.value());
    if (!page_fd) return reply(fail(page_fd.error()));
    BulkChannel* bulk = bulk_;
    bulk->receive_from_page(
        transfer.value().input, page_fd.value(),
        [bulk, transfer = transfer.value(), input = input.value(), reply](Result<std::uint64_t> received) mutable {
          if (!received) return reply(fail("cannot take the picture from the page: " + received.error()));
          TaskPool::shared().run([bulk, transfer = std::move(transfer), input = std::move(input), reply]() mutable {
            decode(bulk, std::move(transfer), std::move(input), std::move(reply));
          });
        });
  }

 private:
  BulkChannel* bulk_;  // the host keeps the channel for the whole run
};

}  // namespace

std::unique_ptr<Service> make_image_service(HostEnvironment& env) {
  return std::make_unique<ImageService>(env);
}

}  // namespace kest
