// libFuzzer target: a document and its marks through the PDF writer. An input
// is the marks as JSON, one NUL byte, then the document; an input without a
// NUL byte is all document, painted with one mark of each kind on pages 1 to 3.
// Each input goes through both forms of the export: painted, and as annotations.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/pdf/pdf_writer.h"
#include "services/pdf/qpdf_api.h"

namespace {

using kest::Json;

const Json& marks_of_each_kind() {
  static const Json marks = R"([
    {"page": 1, "type": "region", "color": "#E8A547",
     "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}},
    {"page": 2, "type": "highlight", "opacity": 0.4,
     "rects": [{"x": 0.1, "y": 0.5, "width": 0.6, "height": 0.02}]},
    {"page": 3, "type": "draw", "color": "#D9534F",
     "stroke": {"points": [{"x": 0.1, "y": 0.1}, {"x": 0.5, "y": 0.5}], "width": 0.005}}
  ])"_json;
  return marks;
}

// Whatever the writer accepts and writes must read back as a document.
void expect_readable(const std::string& pdf) {
  QPDF reader;
  reader.setSuppressWarnings(true);
  try {
    reader.processMemoryFile("output", pdf.data(), pdf.size());
    QPDFPageDocumentHelper(reader).getAllPages();
  } catch (const std::exception&) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view document = input;
  Json marks = marks_of_each_kind();
  if (const auto split = input.find('\0'); split != std::string_view::npos) {
    marks = Json::parse(input.substr(0, split), nullptr, /*allow_exceptions=*/false);
    document = input.substr(split + 1);
  }
  for (auto form : {kest::MarksForm::painted, kest::MarksForm::annotations}) {
    const kest::PdfWriterOptions options{.software = "Kest",
                                         .now = std::chrono::system_clock::time_point(),
                                         .static_id = true,
                                         .form = form};
    auto annotated = kest::annotate_pdf(document, marks, options);
    if (annotated) expect_readable(annotated.value());
  }
  return 0;
}
