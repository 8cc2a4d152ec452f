// pdf.annotate through a stand-in web process: the document in and out by descriptor, error texts.
#include "services/pdf_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "config/app_config.h"
#include "pdf_fixtures.h"
#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::call;
using test::error_of;

// The writer's process as the build made it, and a stand-in that fails on purpose.
PdfChildCommand real_writer() { return {.program = KEST_TEST_PDF_WRITER}; }

PdfChildCommand misbehaving_writer(const char* how, PdfChildLimits limits = {}) {
  return {.program = KEST_TEST_MISBEHAVING_PDF_WRITER, .arguments = {how}, .limits = limits};
}

// Fractions of the page's width and height. A region is the handiest mark for these tests because
// it paints a single outline.
const Json kRegionOnPageOne = R"([{"page": 1, "type": "region", "color": "#E8A547",
    "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json;

// The two names are keys into the fake channel's page_buffers: the document is taken from `input`
// and the result appears under `output`.
Json annotate_args(const Json& marks, const std::string& input = "in",
                   const std::string& output = "out") {
  return {{"input", input}, {"output", output}, {"marks", marks}};
}

// A page whose bytes reach the host but that cannot take the result back.
class PageThatCannotTakeBytes final : public BulkChannel {
 public:
  explicit PageThatCannotTakeBytes(test::FakeBulkChannel& page) : page_(page) {}
  void send_to_page(std::string, int fd, std::uint64_t,
                    std::function<void(Result<void>)> done) override {
    ::close(fd);
    // Posted instead of called directly, so the failure arrives after send_to_page has returned,
    // as an asynchronous answer would.
    post_to_main([done] { done(fail("out of memory in the page")); });
  }
  // This direction is forwarded unchanged, so the call gets as far as handing back the result
  // before it fails.
  void receive_from_page(std::string transfer, int fd,
                         std::function<void(Result<std::uint64_t>)> done) override {
    page_.receive_from_page(std::move(transfer), fd, std::move(done));
  }

 private:
  // Not owned; the fake channel must outlive this object.
  test::FakeBulkChannel& page_;
};

// Member order matters: env keeps pointers to granted, dialogs and bulk, and service is made from
// env, so each is declared after what it uses and destroyed before it.
class PdfServiceTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  GrantedPaths granted{dir.path() / "config"};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, dir.path() / "config"};
  std::unique_ptr<Service> service = make_pdf_service_with_writer(env, real_writer());
};

TEST_F(PdfServiceTest, PaintsTheMarksIntoACopyAndHandsItToThePage) {
  // The second page gets no mark and shows that unmarked pages pass through. The title shows that
  // existing document information survives.
  const std::string document = test::build_pdf(
      {.pages = {test::FixturePage{}, test::FixturePage{}}, .info = "<< /Title (Field notes) >>"});
  bulk.page_buffers["in"] = document;

  auto result = call(*service, "annotate", annotate_args(kRegionOnPageOne));
  ASSERT_TRUE(result.ok()) << result.error();
  const std::string& annotated = bulk.page_buffers["out"];
  // The answer carries the byte count alone; the document itself travels through the channel.
  EXPECT_EQ(result.value(), Json({{"size", annotated.size()}}));
  EXPECT_EQ(bulk.page_buffers["in"], document) << "the page's own bytes stay as they were";

  auto opened = test::open_pdf(annotated);
  ASSERT_EQ(opened.pages.size(), 2u);
  auto marked = test::content_streams(opened.pages[0]);
  ASSERT_EQ(marked.size(), 4u) << "q, the page's content, Q, the marks";
  EXPECT_EQ(test::content_operations(marked[0]), std::vector<std::string>{"q"});
  EXPECT_EQ(test::content_operations(marked[2]), std::vector<std::string>{"Q"});
  auto ops = test::content_operations(marked[3]);
  // The colour #E8A547 is 232, 165, 71; divided by 255 and rounded to four places that gives
  // 0.9098 0.6471 0.2784. RG sets the stroking colour, as a region is outlined and not filled.
  EXPECT_NE(std::find(ops.begin(), ops.end(), "0.9098 0.6471 0.2784 RG"), ops.end())
      << "the region's colour";
  // One stream, as before: the q and Q wrapping is added just where something is painted.
  EXPECT_EQ(test::content_streams(opened.pages[1]).size(), 1u);
  QPDFObjectHandle info = opened.pdf->getTrailer().getKey("/Info");
  EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Field notes");
  EXPECT_EQ(
      info.getKey("/Producer").getUTF8Value(),
      std::string(builtin_config().product_name) + " " + std::string(builtin_config().version));
}

TEST_F(PdfServiceTest, AddsTheMarksAsAnnotationsWhenAskedForThem) {
  bulk.page_buffers["in"] = test::build_pdf({.pages = {test::FixturePage{}}});
  Json marks = kRegionOnPageOne;
  marks[0]["id"] = "0f8e2d4c-1b3a-4c5d-8e7f-9a0b1c2d3e4f";
  // Parentheses and the backslash have a meaning of their own in PDF strings, and the accented
  // letters and the emoji lie outside ASCII, so the note comes back intact only if both escaping
  // and text encoding are right.
  marks[0]["note"] = "(see) \\ Résumé 🙂";
  Json args = annotate_args(marks);
  // The field may be absent: the other tests leave it out and get painted marks.
  args["form"] = "annotations";

  auto result = call(*service, "annotate", args);
  ASSERT_TRUE(result.ok()) << result.error();
  auto opened = test::open_pdf(bulk.page_buffers["out"]);
  EXPECT_EQ(test::content_streams(opened.pages[0]).size(), 1u) << "the content is not painted";
  QPDFObjectHandle annots = opened.pages[0].getObjectHandle().getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 1);
  // A region becomes a /Square annotation, the mark's id its /NM and the note its /Contents.
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Subtype").getName(), "/Square");
  EXPECT_EQ(annots.getArrayItem(0).getKey("/NM").getUTF8Value(), marks[0]["id"]);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Contents").getUTF8Value(), marks[0]["note"]);
}

TEST_F(PdfServiceTest, ReadsTheNamesOfTheDocumentsAnnotationsInTheWritersProcess) {
  test::PdfBuilder b;
  // Numbers follow the order of these calls: 1 root, 2 tree, 3 annotation, 4 page. Root and tree
  // are reserved first because the page must name its parent.
  const int root = b.reserve();
  const int tree = b.reserve();
  const int annot = b.add("<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /NM (from-elsewhere) >>");
  const int page = b.add("<< /Type /Page /Parent " + std::to_string(tree) +
                         " 0 R /MediaBox [0 0 200 100] /Annots [" + std::to_string(annot) + " 0 R] >>");
  b.set(root, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  b.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  bulk.page_buffers["in"] = b.build(root);

  auto names = call(*service, "annotationNames", {{"input", "in"}});
  ASSERT_TRUE(names.ok()) << names.error();
  // Keys are the annotation's object number followed by R, here 3R, and the values are the /NM
  // texts.
  EXPECT_EQ(names.value(), Json({{std::to_string(annot) + "R", "from-elsewhere"}}));
  // The same operation on bytes that are no PDF must come back as an error text, not as an empty
  // list.
  bulk.page_buffers["in"] = "not a document";
  EXPECT_NE(error_of(call(*service, "annotationNames", {{"input", "in"}})).find("cannot read the document"),
            std::string::npos);
}

// Both calls are started before either is waited for. The documents differ in page count, 1 and 3,
// so a mix-up of inputs or outputs would show in the last two checks.
TEST_F(PdfServiceTest, CallsInFlightTogetherKeepTheirOwnDocuments) {
  bulk.page_buffers["one"] = test::build_pdf({.pages = {test::FixturePage{}}});
  bulk.page_buffers["three"] =
      test::build_pdf({.pages = {test::FixturePage{}, test::FixturePage{}, test::FixturePage{}}});

  test::PendingCall first(*service, "annotate", annotate_args(kRegionOnPageOne, "one", "one-out"));
  test::PendingCall second(*service, "annotate",
                           annotate_args(kRegionOnPageOne, "three", "three-out"));
  ASSERT_TRUE(first.wait().ok());
  ASSERT_TRUE(second.wait().ok());
  EXPECT_EQ(test::open_pdf(bulk.page_buffers["one-out"]).pages.size(), 1u);
  EXPECT_EQ(test::open_pdf(bulk.page_buffers["three-out"]).pages.size(), 3u);
}

TEST_F(PdfServiceTest, DocumentsAndMarksTheWriterRefusesAreErrorTexts) {
  // Used as it is by the cases about bad marks, so their errors cannot come from the document.
  const std::string plain = test::build_pdf({});
  struct Case {
    std::string document;
    Json marks;
    std::string error;
  };
  // The cases cover a document that opens without a password yet is encrypted, an empty input, and
  // two faulty marks on a good document. Marks are counted from 1 in the texts.
  for (const Case& c : {
           Case{test::encrypt_pdf(plain, "", "owner secret"), kRegionOnPageOne,
                "the document is encrypted"},
           Case{"", kRegionOnPageOne, "cannot read the document: the file is empty"},
           Case{plain, R"([{"page": "one", "type": "region"}])"_json,
                "mark 1: page must be a whole number"},
           Case{plain, R"([{"page": 1, "type": "draw", "opacity": 2,
                 "stroke": {"points": [], "width": 0.01}}])"_json,
                "mark 1: opacity must lie between 0 and 1"},
       }) {
    // Emptied for each case, so that an "out" left by an earlier one cannot blur the check below.
    bulk.page_buffers.clear();
    bulk.page_buffers["in"] = c.document;
    EXPECT_EQ(error_of(call(*service, "annotate", annotate_args(c.marks))), c.error);
    EXPECT_FALSE(bulk.page_buffers.contains("out")) << "nothing is handed to the page";
  }

  // A header with no objects behind it. Just the start of the message is compared, because the
  // rest depends on what went wrong while reading.
  bulk.page_buffers["in"] = "%PDF-1.7\nhello";
  auto unreadable = error_of(call(*service, "annotate", annotate_args(kRegionOnPageOne)));
  EXPECT_TRUE(unreadable.starts_with("cannot read the document: ")) << unreadable;
}

// Three transfer failures in turn: the page cannot supply the document, it reports a size that
// differs from what arrived, and it cannot take the result. Each text says which step failed.
TEST_F(PdfServiceTest, APageThatCannotMoveTheBytesFailsTheCall) {
  bulk.page_buffers["in"] = test::build_pdf({});
  bulk.page_failure = "the page went away";
  EXPECT_EQ(error_of(call(*service, "annotate", annotate_args(kRegionOnPageOne))),
            "cannot take the document from the page: the page went away");
  // Cleared so that the next call gets past the transfer and reaches the size check.
  bulk.page_failure.reset();

  // The fake claims 10 bytes while handing over the whole document; the error names both figures.
  bulk.reported_size = 10;
  EXPECT_EQ(error_of(call(*service, "annotate", annotate_args(kRegionOnPageOne))),
            "the page reported 10 bytes but handed over " +
                std::to_string(bulk.page_buffers["in"].size()));
  bulk.reported_size.reset();

  // Wraps the same fake, so the input still arrives and the failure comes at the last step. It
  // needs an environment and service of its own because the channel is fixed when the service is
  // made.
  PageThatCannotTakeBytes page(bulk);
  HostEnvironment failing_env{&granted, &dialogs, &page, dir.path() / "config"};
  auto failing = make_pdf_service_with_writer(failing_env, real_writer());
  EXPECT_EQ(error_of(call(*failing, "annotate", annotate_args(kRegionOnPageOne))),
            "cannot hand the annotated document to the page: out of memory in the page");
}

// Whatever the writer's process does, the host gets an error text and goes on.
TEST_F(PdfServiceTest, AWriterThatFailsStopsOnlyItsOwnProcess) {
  struct Case {
    PdfChildCommand writer;
    std::string error;
  };
  // Each limit case sets the one limit it is about: 300 ms of wall time for a process that sleeps,
  // one second of processor time for one that spins, and 256 << 20 = 268435456 bytes for one that
  // allocates. The refuse case differs from the rest: its message reaches the caller without the
  // "stopped" prefix. The last case names a program that does not exist, and the error gives its
  // full path.
  for (const Case& c : {
           Case{misbehaving_writer("crash"),
                "the PDF writer stopped: it ended on signal 11 (Segmentation fault)"},
           Case{misbehaving_writer("sleep", {.wall_time = std::chrono::milliseconds(300)}),
                "the PDF writer stopped: it took longer than 300 ms"},
           Case{misbehaving_writer("spin", {.cpu_time = std::chrono::seconds(1)}),
                "the PDF writer stopped: it used more than 1 second of processor time"},
           // Taking memory without bound ends at the limit, not at 1 GiB.
           Case{misbehaving_writer("allocate", {.memory_bytes = std::uint64_t{256} << 20}),
                "the PDF writer stopped: it ended on signal 6 (Aborted)"},
           Case{misbehaving_writer("exit"), "the PDF writer stopped: it exited with status 7"},
           Case{misbehaving_writer("silent"), "the PDF writer stopped: it wrote no PDF document"},
           Case{misbehaving_writer("refuse"), "the document is encrypted"},
           Case{{.program = dir.path() / "no-writer-here"},
                "the PDF writer is missing: " + (dir.path() / "no-writer-here").string()},
       }) {
    bulk.page_buffers.clear();
    bulk.page_buffers["in"] = test::build_pdf({});
    // A new service for each writer, over the environment that the fixture's own service also
    // uses.
    auto failing = make_pdf_service_with_writer(env, c.writer);
    EXPECT_EQ(error_of(call(*failing, "annotate", annotate_args(kRegionOnPageOne))), c.error)
        << c.writer.program << " " << (c.writer.arguments.empty() ? "" : c.writer.arguments[0]);
    EXPECT_FALSE(bulk.page_buffers.contains("out")) << "nothing is handed to the page";
  }

  // After all the failures above, the fixture's service with the real writer must still complete a
  // call in this same host process.
  bulk.page_buffers["in"] = test::build_pdf({});
  EXPECT_TRUE(call(*service, "annotate", annotate_args(kRegionOnPageOne)).ok())
      << "the next export works";
}

TEST_F(PdfServiceTest, TheWritersProcessGetsOnlyTheFilesOfItsCall) {
  bulk.page_buffers["in"] = test::build_pdf({});
  auto checking = make_pdf_service_with_writer(env, misbehaving_writer("descriptors"));
  auto result = call(*checking, "annotate", annotate_args(kRegionOnPageOne));
  ASSERT_TRUE(result.ok()) << result.error();
  // A bare header line is accepted as the result, so the host passes on what the writer wrote
  // without parsing it as a full document.
  EXPECT_EQ(bulk.page_buffers["out"], "%PDF-1.7\n");
}

// Walks through the lookup in order: no writer, a writer without execute permission, a runnable
// one beside the binary, and one at the installed location. It needs no service, hence TEST and
// not TEST_F.
TEST(PdfWriterLocation, BesideTheBinaryOrWhereInstallationPutsIt) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  // fs::permissions replaces the mode here, so the file has exactly the bits given, whatever the
  // umask left.
  auto place = [](const fs::path& file, fs::perms mode) {
    fs::create_directories(file.parent_path());
    test::write_text(file, "#!/bin/sh\n");
    fs::permissions(file, mode);
  };
  const fs::path build_binary = dir / "build/kest";
  EXPECT_EQ(find_pdf_writer(build_binary), std::nullopt);
  place(dir / "build/kest-pdf-writer", fs::perms::owner_read);
  EXPECT_EQ(find_pdf_writer(build_binary), std::nullopt) << "a writer that cannot run";
  // Adds the execute bit to the same file, so permission is the one thing that changes between
  // this lookup and the last.
  fs::permissions(dir / "build/kest-pdf-writer", fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_EQ(find_pdf_writer(build_binary), dir / "build/kest-pdf-writer");

  const fs::path installed_binary = dir / "prefix/bin/kest";
  // Paths compare by their text, so the expected one has its dot-dot parts folded:
  // prefix/bin/../lib/w would become prefix/lib/w.
  const fs::path installed_writer =
      (installed_binary.parent_path() / KEST_TEST_PDF_WRITER_INSTALL_PATH).lexically_normal();
  place(installed_writer, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(find_pdf_writer(installed_binary), installed_writer);
}

// Arguments are checked before any transfer starts. The names "i" and "o" belong to no buffer,
// which does not matter because the check fails first.
TEST_F(PdfServiceTest, MalformedCallsGetAnErrorText) {
  struct Case {
    const char* op;
    Json args;
    const char* error;
  };
  // An absent field, an empty string and a wrong type give the same text for a field. For
  // `replaced`, one bad entry is enough to refuse the list: "4R" has the form that annotationNames
  // returns, "x" has not.
  for (const Case& c : {
           Case{"annotate", Json::array(), "arguments must be an object"},
           Case{"annotate",
                {{"output", "o"}, {"marks", Json::array()}},
                "input must be a non-empty string"},
           Case{"annotate",
                {{"input", "i"}, {"output", ""}, {"marks", Json::array()}},
                "output must be a non-empty string"},
           Case{"annotate",
                {{"input", 3}, {"output", "o"}, {"marks", Json::array()}},
                "input must be a non-empty string"},
           Case{"annotate", {{"input", "i"}, {"output", "o"}}, "marks must be a list"},
           Case{"annotate",
                {{"input", "i"}, {"output", "o"}, {"marks", "[]"}},
                "marks must be a list"},
           Case{"annotate",
                {{"input", "i"}, {"output", "o"}, {"marks", Json::array()}, {"form", "stamps"}},
                "form must be \"painted\" or \"annotations\""},
           Case{"annotate",
                {{"input", "i"}, {"output", "o"}, {"marks", Json::array()}, {"form", 1}},
                "form must be \"painted\" or \"annotations\""},
           Case{"annotate",
                {{"input", "i"}, {"output", "o"}, {"marks", Json::array()}, {"replaced", "4R"}},
                "replaced must be a list of annotation ids"},
           Case{"annotate",
                {{"input", "i"}, {"output", "o"}, {"marks", Json::array()}, {"replaced", {"4R", "x"}}},
                "replaced must be a list of annotation ids"},
           Case{"annotationNames", {{"input", ""}}, "input must be a non-empty string"},
       }) {
    // The prefix names the operation, so the table holds just the part that differs.
    const std::string call_prefix = std::string("invalid arguments for pdf.") + c.op + ": ";
    EXPECT_EQ(error_of(call(*service, c.op, c.args)), call_prefix + c.error) << c.args.dump();
  }
  // An unknown operation is reported under its own text, without the prefix for invalid arguments,
  // although the arguments passed here are well formed.
  EXPECT_EQ(error_of(call(*service, "render", annotate_args(Json::array()))),
            "unknown operation: pdf.render");
  EXPECT_TRUE(bulk.page_buffers.empty()) << "no bytes were asked of the page";
}

}  // namespace
}  // namespace kest
