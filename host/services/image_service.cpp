// "image.decodeTiff": the file comes from the page and the PNG goes back to it
// through anonymous in-memory files over the bulk channel. "image.previewPng":
// the host reads the granted file itself and hands back raw pixels. Decoding
// runs on the task pool, never on the main thread.
#include "services/image_service.h"

#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/granted_file.h"
#include "services/image/png_preview.h"
#include "services/image/png_writer.h"
#include "services/image/tiff_picture.h"
#include "services/pdf_child_files.h"

namespace kest {

namespace {

// The keys the page picked for the two directions of one decodeTiff call: `input` goes to
// receive_from_page, `output` to send_to_page. Neither is a path.
struct Transfer {
  std::string input;
  std::string output;
};

// The named string arguments, each required and non-empty.
Result<void> read_names(const Json& args, const std::string& call,
                        std::initializer_list<std::pair<const char*, std::string*>> names) {
  // Stops at the first bad name. Targets before it are already written by then, so a caller has to
  // drop its struct on failure, as both callers here do.
  for (auto [key, into] : names) {
    auto it = args.find(key);
    // The order matters: get_ref throws on a value that is not a string, so the type is tested
    // before the length.
    if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
      return fail(call + key + " must be a non-empty string");
    }
    *into = it->get<std::string>();
  }
  return {};
}

Result<Transfer> transfer_args(const Json& args) {
  const std::string call = "invalid arguments for image.decodeTiff: ";
  if (!args.is_object()) return fail(call + "arguments must be an object");
  Transfer transfer;
  if (auto read = read_names(args, call, {{"input", &transfer.input}, {"output", &transfer.output}}); !read) {
    return fail(read.error());
  }
  return transfer;
}

void reply_on_main(Reply reply, Result<Json> result) {
  post_to_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

// Task pool: libtiff and the PNG encoder may take seconds on a large scan.
void decode(BulkChannel* bulk, Transfer transfer, std::shared_ptr<UniqueFd> input, Reply reply) {
  // The position the transfer left in the file does not matter, as read_tiff_picture seeks to the
  // start. The reset below gives up this function's hold on the TIFF before the PNG is built, so
  // that both need not stay in memory.
  auto picture = read_tiff_picture(input->get());
  input.reset();
  if (!picture) return reply_on_main(reply, fail(picture.error()));
  const std::string png = encode_png(picture.value());
  auto output = anonymous_file("kest-picture");
  if (!output) return reply_on_main(reply, fail(output.error()));
  if (auto written = write_all(*output.value(), png); !written) return reply_on_main(reply, fail(written.error()));
  const Json answer{{"width", picture.value().width}, {"height", picture.value().height}, {"size", png.size()}};
  // The shared pointer keeps the in-memory file open until the main thread runs this and release()
  // hands the descriptor to the channel. The answer waits for the send to finish, so the page
  // hears of a size only once the bytes were sent.
  post_to_main([bulk, key = transfer.output, output = output.value(), size = png.size(), answer, reply] {
    bulk->send_to_page(key, output->release(), size, [answer, reply](Result<void> sent) {
      if (!sent) return reply(fail("cannot hand the picture to the page: " + sent.error()));
      reply(answer);
    });
  });
}

struct PreviewRequest {
  std::string path;
  std::string output;
  // Neither side has a default; preview_args sets both before it returns a request.
  std::uint32_t max_width;
  std::uint32_t max_height;
  std::uint64_t min_pixels = 0;
};

// Larger than any screen; a bound keeps a hostile request from asking for the whole picture again.
constexpr std::uint32_t kMaxPreviewSide = 8192;

Result<PreviewRequest> preview_args(const Json& args) {
  const std::string call = "invalid arguments for image.previewPng: ";
  if (!args.is_object()) return fail(call + "arguments must be an object");
  PreviewRequest request;
  if (auto read = read_names(args, call, {{"path", &request.path}, {"output", &request.output}}); !read) {
    return fail(read.error());
  }
  for (auto [key, into] : {std::pair{"maxWidth", &request.max_width}, std::pair{"maxHeight", &request.max_height}}) {
    auto it = args.find(key);
    // A fraction such as 1920.5 is refused, not rounded. An unsigned value too big for int64 turns
    // negative in the conversion and fails the lower bound. With both sides at the limit a preview
    // takes at most 8192 × 8192 × 4 = 268,435,456 bytes.
    if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1 ||
        it->get<std::int64_t>() > kMaxPreviewSide) {
      return fail(call + key + " must be a whole number from 1 to " + std::to_string(kMaxPreviewSide));
    }
    *into = static_cast<std::uint32_t>(it->get<std::int64_t>());
  }
  // Optional: without it the threshold stays 0, and every readable picture gets a preview.
  if (auto it = args.find("minPixels"); it != args.end()) {
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0) return fail(call + "minPixels must be a whole number");
    request.min_pixels = static_cast<std::uint64_t>(it->get<std::int64_t>());
  }
  return request;
}

// Task pool: the whole file is read and inflated, which takes a large picture a good part of a second.
void preview(const GrantedPaths* granted, BulkChannel* bulk, PreviewRequest request, Reply reply) {
  auto opened = open_granted_for_reading(*granted, request.path);
  if (!opened) return reply_on_main(reply, fail(opened.error()));
  // The reader works on its own duplicate, so this descriptor is closed here, before the result is
  // looked at; that way the failure return does not leak it.
  auto read = read_png_preview(opened.value().fd, request.max_width, request.max_height, request.min_pixels);
  ::close(opened.value().fd);
  if (!read) return reply_on_main(reply, fail(read.error()));
  const Picture& picture = read.value().picture;
  // With minPixels 4000000, a 2000 × 2000 picture ends here, since the threshold itself counts as
  // small. Nothing is sent under `output`, so the page must go by the zero preview size and not
  // wait for a transfer.
  if (picture.rgba.empty()) {
    // Small enough for the web view alone: no preview.
    return reply_on_main(reply, Json{{"width", read.value().width}, {"height", read.value().height},
                                     {"previewWidth", 0}, {"previewHeight", 0}});
  }
  // A view into `read`, which ends with this function; the posted task therefore takes only its
  // size. The bytes have no header, so the page needs the preview size to lay them out: 10000 ×
  // 5000 asked to fit 1920 × 1080 is divided by 6, giving 1667 × 834 and 5,561,112 bytes.
  const std::string_view pixels(reinterpret_cast<const char*>(picture.rgba.data()), picture.rgba.size());
  auto output = anonymous_file("kest-preview");
  if (!output) return reply_on_main(reply, fail(output.error()));
  if (auto written = write_all(*output.value(), pixels); !written) return reply_on_main(reply, fail(written.error()));
  const Json answer{{"width", read.value().width},
                    {"height", read.value().height},
                    {"previewWidth", picture.width},
                    {"previewHeight", picture.height}};
  post_to_main([bulk, key = request.output, output = output.value(), size = pixels.size(), answer, reply] {
    bulk->send_to_page(key, output->release(), size, [answer, reply](Result<void> sent) {
      if (!sent) return reply(fail("cannot hand the preview to the page: " + sent.error()));
      reply(answer);
    });
  });
}

// Checks arguments in the calling thread and leaves the decoding to the pool. Tasks and callbacks
// capture the two pointers, not `this`, so they do not depend on the service object.
class ImageService final : public Service {
 public:
  explicit ImageService(const HostEnvironment& env) : granted_(env.granted), bulk_(env.bulk) {}
  std::string_view name() const override { return "image"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "previewPng") return start_preview(args, std::move(reply));
    if (op != "decodeTiff") return reply(fail("unknown operation: image." + std::string(op)));
    auto transfer = transfer_args(args);
    if (!transfer) return reply(fail(transfer.error()));
    auto input = anonymous_file("kest-tiff");
    if (!input) return reply(fail(input.error()));
    // Two descriptors for one in-memory file: the channel fills it through this one, while `input`
    // stays with the callback for the decoder.
    auto page_fd = duplicate(*input.value());
    if (!page_fd) return reply(fail(page_fd.error()));
    BulkChannel* bulk = bulk_;
    // Decoding is queued only once the transfer has succeeded. `transfer` is copied into the
    // callback because moving it could empty the key passed beside it. The callback moves its
    // captures on into the task, so it works for a single call.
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
  void start_preview(const Json& args, Reply reply) {
    // Parsed before the task is queued: `args` is only a reference, and the task must own what it
    // uses.
    auto request = preview_args(args);
    if (!request) return reply(fail(request.error()));
    TaskPool::shared().run([granted = granted_, bulk = bulk_, request = std::move(request.value()), reply]() mutable {
      preview(granted, bulk, std::move(request), std::move(reply));
    });
  }

  const GrantedPaths* granted_;  // the host keeps both for the whole run
  BulkChannel* bulk_;
};

}  // namespace

std::unique_ptr<Service> make_image_service(HostEnvironment& env) {
  return std::make_unique<ImageService>(env);
}

}  // namespace kest
