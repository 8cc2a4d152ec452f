// "pdf.annotate": the document comes from the page and goes back to it through
// anonymous in-memory files over the bulk channel; between the two, the
// writer's process reads it and writes the annotated copy, waited for on the task pool.
// "pdf.annotationNames": the document comes the same way; the writer's process
// reads its annotations' /NM and the answer is that small JSON.
#include "services/pdf_service.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/pdf_child_files.h"
#include "services/pdf/annotations/own_annotations.h"
#include "services/pdf_child_protocol.h"

namespace kest {

namespace {

struct AnnotateArgs {
  std::string input;
  std::string output;
  Json marks;
  MarksForm form;
  std::vector<std::string> replaced;
  bool names_only = false;
};

// The engine's names of annotations ("12R"): anything else is a fault of the page.
Result<std::vector<std::string>> replaced_arg(const Json& args, const std::string& call) {
  std::vector<std::string> ids;
  auto listed = args.find("replaced");
  if (listed == args.end() || listed->is_null()) return ids;
  if (!listed->is_array()) return fail(call + "replaced must be a list of annotation ids");
  for (const Json& id : *listed) {
    if (!id.is_string() || !object_of_engine_id(id.get_ref<const std::string&>())) {
      return fail(call + "replaced must be a list of annotation ids");
    }
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

Result<AnnotateArgs> names_args(const Json& args) {
  const std::string call = "invalid arguments for pdf.annotationNames: ";
  if (!args.is_object()) return fail(call + "arguments must be an object");
  auto input = args.find("input");
  if (input == args.end() || !input->is_string() || input->get_ref<const std::string&>().empty()) {
    return fail(call + "input must be a non-empty string");
  }
  return AnnotateArgs{.input = input->get<std::string>(), .output = {}, .marks = Json::array(),
                      .form = MarksForm::painted, .replaced = {}, .names_only = true};
}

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
  // Absent: painted, the export as it has always been.
  auto form = args.find("form");
  MarksForm marks_form = MarksForm::painted;
  if (form != args.end() && *form == "annotations") {
    marks_form = MarksForm::annotations;
  } else if (form != args.end() && *form != "painted") {
    return fail(call + "form must be \"painted\" or \"annotations\"");
  }
  auto replaced = replaced_arg(args, call);
  if (!replaced) return fail(replaced.error());
  return AnnotateArgs{std::move(input.value()), std::move(output.value()), *marks, marks_form,
                      std::move(replaced.value())};
}

void reply_on_main(Reply reply, Result<Json> result) {
  post_to_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

using Args = std::shared_ptr<const AnnotateArgs>;
using Writer = std::shared_ptr<const PdfChildCommand>;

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

Result<std::shared_ptr<UniqueFd>> sealed_request(const AnnotateArgs& args) {
  PdfWriterOptions options = pdf_writer_options(builtin_config());
  options.form = args.form;
  options.replaced_annotations = args.replaced;
  const std::string text = args.names_only ? pdf_child::encode_names_request()
                                           : pdf_child::encode_request(args.marks, options);
  auto request = anonymous_file("kest-pdf-request");
  if (!request) return request;
  if (auto written = write_all(*request.value(), text); !written) return fail(written.error());
  if (auto sealed = seal(*request.value(), text.size()); !sealed) return fail(sealed.error());
  return request;
}

// Task pool: waits for the writer's process, which may take seconds on a long document.
void annotate(BulkChannel* bulk, Writer writer, Args args, std::shared_ptr<UniqueFd> input,
              std::uint64_t size, Reply reply) {
  // Sealed before the writer sees it: a web process that kept its descriptor
  // can then neither change nor shorten the bytes while they are read.
  if (auto sealed = seal(*input, size); !sealed) return reply_on_main(reply, fail(sealed.error()));
  auto request = sealed_request(*args);
  if (!request) return reply_on_main(reply, fail(request.error()));
  auto output = anonymous_file("kest-annotated");
  if (!output) return reply_on_main(reply, fail(output.error()));

  auto written = run_pdf_child(*writer, {.request = *request.value(),
                                         .document = *input,
                                         .document_size = size,
                                         .output = *output.value(),
                                         .output_start = args->names_only ? "{" : kPdfStart});
  input.reset();  // the received document's memory goes as soon as the writer is done
  if (!written) return reply_on_main(reply, fail(written.error()));
  if (args->names_only) {
    auto text = read_start(*output.value(), written.value());
    if (!text) return reply_on_main(reply, fail(text.error()));
    Json names = Json::parse(text.value(), nullptr, false);
    if (!names.is_object()) return reply_on_main(reply, fail("the PDF writer answered without names"));
    return reply_on_main(reply, std::move(names));
  }
  post_to_main([bulk, args, reply, output = output.value(), out_size = written.value()] {
    send(bulk, args, output, out_size, reply);
  });
}

// Main thread: the page writes the document into an anonymous file.
void receive(BulkChannel* bulk, Writer writer, Args args, Reply reply) {
  auto input = anonymous_file("kest-document");
  if (!input) return reply(fail(input.error()));
  auto page_fd = duplicate(*input.value());
  if (!page_fd) return reply(fail(page_fd.error()));
  bulk->receive_from_page(
      args->input, page_fd.value(),
      // The input moves along rather than being shared: its memory goes once the writer is done.
      [bulk, writer, args, reply, input = input.value()](Result<std::uint64_t> written) mutable {
        if (!written) {
          return reply(fail("cannot take the document from the page: " + written.error()));
        }
        TaskPool::shared().run([bulk, writer, args, reply, input = std::move(input),
                                size = written.value()]() mutable {
          annotate(bulk, writer, args, std::move(input), size, reply);
        });
      });
}

class PdfService final : public Service {
 public:
  PdfService(const HostEnvironment& env, std::optional<PdfChildCommand> writer)
      : bulk_(env.bulk),
        writer_(writer ? std::make_shared<const PdfChildCommand>(std::move(*writer)) : nullptr) {}
  std::string_view name() const override { return "pdf"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op != "annotate" && op != "annotationNames") {
      return reply(fail("unknown operation: pdf." + std::string(op)));
    }
    auto parsed = op == "annotate" ? annotate_args(args) : names_args(args);
    if (!parsed) return reply(fail(parsed.error()));
    if (!writer_) {
      return reply(fail(std::string("the PDF writer is missing: ") + kPdfWriterProgram +
                        " is not installed with Kest"));
    }
    receive(bulk_, writer_, std::make_shared<AnnotateArgs>(std::move(parsed.value())),
            std::move(reply));
  }

 private:
  BulkChannel* bulk_;  // the host keeps the channel for the whole run
  Writer writer_;      // none when the writer's program was not found
};

}  // namespace

std::unique_ptr<Service> make_pdf_service(HostEnvironment& env) {
  std::optional<PdfChildCommand> writer;
  if (auto executable = running_executable()) {
    if (auto program = find_pdf_writer(*executable)) {
      writer = PdfChildCommand{.program = *program, .arguments = {}, .limits = {}};
    }
  }
  return std::make_unique<PdfService>(env, std::move(writer));
}

std::unique_ptr<Service> make_pdf_service_with_writer(HostEnvironment& env,
                                                      PdfChildCommand writer) {
  return std::make_unique<PdfService>(env, std::move(writer));
}

}  // namespace kest
