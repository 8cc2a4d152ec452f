// What the host and the PDF writer's process hand each other: descriptors at
// fixed numbers, and the marks with the writer's options as one JSON request.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "services/pdf/pdf_writer.h"

namespace kest::pdf_child {

// Every descriptor is an anonymous file, never a pipe: neither side can block
// the other by not reading, and the host only ever waits for the process itself.
inline constexpr int kRequestFd = 0;   // the request (sealed)
inline constexpr int kReportFd = 1;    // the error text when the writer refuses
inline constexpr int kDocumentFd = 3;  // the document as the page handed it over (sealed)
inline constexpr int kOutputFd = 4;    // the annotated document
inline constexpr int kDescriptorCount = 5;

// Exit statuses: 0 means the output holds the document; this one means the
// report holds the error text for the page.
inline constexpr int kRefusedStatus = 1;
// Longer reports are cut: an error text is a sentence, not a dump.
inline constexpr std::size_t kMaxReportBytes = 4096;

// What the process is asked for: the annotated copy, or the names of the
// document's own annotations (JSON text in the output).
enum class Job { annotate, annotation_names };

struct WriterRequest {
  Job job = Job::annotate;
  Json marks;
  PdfWriterOptions options;
};

std::string encode_request(const Json& marks, const PdfWriterOptions& options);
std::string encode_names_request();
Result<WriterRequest> decode_request(std::string_view text);

}  // namespace kest::pdf_child
