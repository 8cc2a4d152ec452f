// The hostile PDF corpus through the pdf service and its writer's process:
// every input ends in an error text or a sound document, never a stopped writer.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>

#include "services/pdf_service.h"
#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/hostile_pdfs.h"
#include "tests/pdf_fixtures.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace test {

// Names the class in test output instead of its bytes.
void PrintTo(HostileClass kind, std::ostream* out) { *out << hostile_class_name(kind); }

}  // namespace test

namespace {

// One mark of each kind, on the first three pages, so that every page the
// writer finds has its boxes read and its content wrapped.
const Json kMarksOnThreePages = R"([
  {"page": 1, "type": "region", "color": "#E8A547",
   "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}},
  {"page": 2, "type": "highlight", "color": "#5B8DEF", "opacity": 0.4,
   "rects": [{"x": 0.1, "y": 0.5, "width": 0.6, "height": 0.02}]},
  {"page": 3, "type": "draw", "color": "#D9534F", "opacity": 0.8,
   "stroke": {"points": [{"x": 0.1, "y": 0.1}, {"x": 0.5, "y": 0.5}, {"x": 0.9, "y": 0.2}],
              "width": 0.005}}
])"_json;

// What the writer wrote from a damaged document must read back as a document.
void expect_readable(const std::string& pdf, const std::string& name) {
  QPDF reader;
  reader.setSuppressWarnings(true);
  EXPECT_NO_THROW({
    reader.processMemoryFile("output", pdf.data(), pdf.size());
    QPDFPageDocumentHelper(reader).getAllPages();
  }) << name;
}

class HostilePdfTest : public ::testing::TestWithParam<test::HostileClass> {
 protected:
  test::TempDir dir;
  GrantedPaths granted{dir.path() / "config"};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, dir.path() / "config"};
  // Short enough that a writer stuck on one input fails the test within the
  // test's own wait for a reply, instead of hanging it.
  std::unique_ptr<Service> service = make_pdf_service_with_writer(
      env,
      {.program = KEST_TEST_PDF_WRITER,
       .arguments = {},
       .limits = {.cpu_time = std::chrono::seconds(8), .wall_time = std::chrono::seconds(12)}});
};

TEST_P(HostilePdfTest, EveryInputEndsInAnErrorTextOrASoundDocument) {
  const auto inputs = test::hostile_pdfs(GetParam());
  ASSERT_FALSE(inputs.empty());
  int written = 0;
  std::map<std::string, int> refusals;
  for (const test::HostileInput& input : inputs) {
    bulk.page_buffers.clear();
    bulk.page_buffers["in"] = input.bytes;
    auto result = test::call(*service, "annotate",
                             {{"input", "in"}, {"output", "out"}, {"marks", kMarksOnThreePages}});
    if (input.error) {
      EXPECT_EQ(test::error_of(result), *input.error) << input.name;
    }
    if (result) {
      ++written;
      expect_readable(bulk.page_buffers["out"], input.name);
      continue;
    }
    EXPECT_FALSE(result.error().starts_with("the PDF writer stopped"))
        << input.name << ": " << result.error();
    // Grouped by the error's kind, not its details (offsets, object numbers).
    refusals[result.error().substr(0, result.error().find(':'))]++;
  }

  std::cout << "[ hostile  ] " << test::hostile_class_name(GetParam()) << ": " << inputs.size()
            << " inputs, " << written << " written, " << inputs.size() - written << " refused\n";
  for (const auto& [reason, count] : refusals) {
    std::cout << "[ hostile  ]   " << count << " × " << reason << "\n";
  }
  RecordProperty("inputs", static_cast<int>(inputs.size()));
  RecordProperty("written", written);
}

INSTANTIATE_TEST_SUITE_P(Classes, HostilePdfTest, ::testing::ValuesIn(test::kHostileClasses),
                         [](const auto& info) { return test::hostile_class_name(info.param); });

}  // namespace
}  // namespace kest
