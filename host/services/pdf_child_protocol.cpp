// The writer's request as JSON: {marks, software, now (ms since 1970), staticId, form,
// replaced}, or {job: "annotationNames"}.
#include "services/pdf_child_protocol.h"

#include <chrono>
#include <cstdint>

namespace kest::pdf_child {

// Converts a writer request to JSON text and back, so both directions must agree on keys, types
// and units. A request with a job key asks for annotation names, and one without it asks for an
// annotated document. Decoding checks the fields it needs before it converts them, so a missing or
// mistyped one gives the same error text as broken JSON.
std::string encode_request(const Json& marks, const PdfWriterOptions& options) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(options.now.time_since_epoch());
  const Json request{{"marks", marks},
                     {"software", options.software},
                     {"now", static_cast<std::int64_t>(now.count())},
                     {"staticId", options.static_id},
                     {"form", options.form == MarksForm::annotations ? "annotations" : "painted"},
                     {"replaced", options.replaced_annotations}};
  return request.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string encode_names_request() { return Json{{"job", "annotationNames"}}.dump(); }

Result<WriterRequest> decode_request(std::string_view text) {
  constexpr const char* kMalformed = "the PDF writer received a malformed request";
  // With exceptions off, a syntax error gives a discarded value, which is not an object and fails
  // the next test.
  Json request = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object()) return fail(kMalformed);
  // The job key decides alone: other fields are then not looked at, and an unknown job is refused.
  if (auto job = request.find("job"); job != request.end()) {
    if (*job != "annotationNames") return fail(kMalformed);
    return WriterRequest{.job = Job::annotation_names, .marks = Json::array(), .options = {}};
  }
  auto marks = request.find("marks");
  auto software = request.find("software");
  auto now = request.find("now");
  auto static_id = request.find("staticId");
  auto form = request.find("form");
  std::vector<std::string> replaced;
  // This list may be absent, which means that nothing is replaced, but a list with one entry that
  // is not a string fails the whole request.
  if (auto listed = request.find("replaced"); listed != request.end()) {
    if (!listed->is_array()) return fail(kMalformed);
    for (const Json& id : *listed) {
      if (!id.is_string()) return fail(kMalformed);
      replaced.push_back(id.get<std::string>());
    }
  }
  // Each field is compared with the end before it is dereferenced. A time such as 1.5 is refused
  // because it is not an integer; the content of the marks is not examined here.
  if (marks == request.end() || software == request.end() || !software->is_string() ||
      now == request.end() || !now->is_number_integer() || static_id == request.end() ||
      !static_id->is_boolean() || form == request.end() ||
      (*form != "painted" && *form != "annotations")) {
    return fail(kMalformed);
  }
  // The time travels in whole milliseconds, so finer parts are lost: 1500 stands for 1.5 seconds
  // after the epoch.
  const std::chrono::milliseconds since_epoch(now->get<std::int64_t>());
  return WriterRequest{
      .job = Job::annotate,
      .marks = std::move(*marks),
      .options = {.software = software->get<std::string>(),
                  .now = std::chrono::system_clock::time_point(
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch)),
                  .static_id = static_id->get<bool>(),
                  .form = *form == "annotations" ? MarksForm::annotations : MarksForm::painted,
                  .replaced_annotations = std::move(replaced)}};
}

}  // namespace kest::pdf_child
