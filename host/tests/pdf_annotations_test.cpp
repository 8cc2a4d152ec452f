// Marks written as standard PDF annotations: read back with qpdf, checked by
// `qpdf --check`, and rendered by poppler beside the painted export.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "pdf_fixtures.h"
#include "services/pdf/annotations/annotation_marks.h"
#include "services/pdf/pdf_writer.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using namespace std::chrono_literals;
using test::build_pdf;
using test::FixturePage;
using test::open_pdf;

// The clock is pinned to 2024-03-05 07:00 UTC, so the output doesn't depend on when the tests run.
PdfWriterOptions options(MarksForm form) {
  return {.software = "Kest 0.1.2",
          .now = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + 7h,
          .static_id = true,
          .form = form};
}

// A failed export is recorded with ADD_FAILURE because ASSERT macros can't be used in a function
// that returns a value. The caller then carries on with an empty string.
std::string written(const std::string& pdf, const Json& marks,
                    MarksForm form = MarksForm::annotations) {
  auto result = annotate_pdf(pdf, marks, options(form));
  if (!result) {
    ADD_FAILURE() << result.error();
    return {};
  }
  return result.value();
}

// qpdf's own verdict on the whole file, as a user would run it.
bool qpdf_check_passes(const std::string& pdf) {
  test::TempDir dir;
  const auto path = dir.path() / "checked.pdf";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before qpdf opens it.
  std::ofstream(path, std::ios::binary) << pdf;
  const std::string command = "qpdf --check " + path.string() + " > /dev/null 2>&1";
  // qpdf exits with a non-zero status for warnings as well as errors, so a file it merely warns
  // about fails here, as does a machine without qpdf.
  return std::system(command.c_str()) == 0;
}

// getNumericValue takes integers and reals alike, so it makes no difference whether a coordinate
// was written as 50 or 50.0.
std::vector<double> numbers_of(QPDFObjectHandle array) {
  std::vector<double> values;
  for (auto& item : array.getArrayAsVector()) values.push_back(item.getNumericValue());
  return values;
}

std::vector<QPDFObjectHandle> annots_of(QPDFPageObjectHelper& page) {
  QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
  // A page without /Annots gives a null object, which is turned into an empty list.
  return annots.isArray() ? annots.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
}

void expect_near_all(const std::vector<double>& actual, const std::vector<double>& expected,
                     const std::string& what) {
  // Stops before the loop could index past the shorter list. An ASSERT leaves this helper only;
  // the calling test continues.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // The tolerance allows for the rounding of numbers written as decimal text.
    EXPECT_NEAR(actual[i], expected[i], 1e-3) << what << " [" << i << "]";
  }
}

// Must stay equal to the first id in kEveryKind, which repeats it as text.
const char* kHighlightId = "7c1f9a52-3d4e-4b6a-9f0e-2a1b3c4d5e6f";

// Five marks, of which three are to be written. The fourth lies on page 3 of a document with two
// pages, and the fifth is a highlight with no rectangles.
const Json kEveryKind = Json::parse(R"([
  {"id": "7c1f9a52-3d4e-4b6a-9f0e-2a1b3c4d5e6f", "page": 1, "type": "highlight",
   "color": "#E8A547", "opacity": 0.5, "note": "Check this",
   "rects": [{"x": 0.1, "y": 0.2, "width": 0.3, "height": 0.05},
             {"x": 0.1, "y": 0.25, "width": 0.2, "height": 0.05}],
   "selectedText": "never written", "createdAt": "2024-03-05T07:08:09.000Z",
   "updatedAt": "2024-04-01T10:11:12.345Z"},
  {"id": "0f8e2d4c-1b3a-4c5d-8e7f-9a0b1c2d3e4f", "page": 1, "type": "draw", "color": "#8B9A4F",
   "opacity": 0.92, "note": "", "stroke": {"points": [{"x": 0.5, "y": 0.5}, {"x": 0.75, "y": 0.5},
   {"x": 0.75, "y": 0.75}], "width": 0.011},
   "createdAt": "2024-03-05T07:08:10.000Z", "updatedAt": "2024-03-05T07:08:10.000Z"},
  {"id": "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", "page": 2, "type": "region", "color": "#7B9AA8",
   "opacity": 1, "note": "Figure", "region": {"x": 0.25, "y": 0.25, "width": 0.5, "height": 0.25},
   "createdAt": "2024-03-05T07:08:11.000Z", "updatedAt": "2024-03-05T07:08:11.000Z"},
  {"id": "2b3c4d5e-6f7a-4b8c-9d0e-1f2a3b4c5d6e", "page": 3, "type": "region", "color": "#7B9AA8",
   "region": {"x": 0.1, "y": 0.1, "width": 0.1, "height": 0.1}},
  {"id": "3c4d5e6f-7a8b-4c9d-8e0f-1a2b3c4d5e6f", "page": 1, "type": "highlight", "rects": []}
])");

TEST(PdfAnnotationDates, IsoTimesBecomePdfDatesAndAnythingElseIsLeftOut) {
  struct Case {
    const char* iso;
    std::optional<std::string> pdf;
  };
  // A fraction is dropped, not rounded, but needs at least one digit after its point. The time
  // must end in Z: an offset is refused, not converted. Trailing characters are refused too; the
  // ")" case would otherwise close a PDF literal string early.
  for (const Case& c : {
           Case{"2024-03-05T07:08:09.000Z", "D:20240305070809Z"},
           Case{"1999-12-31T23:59:59Z", "D:19991231235959Z"},
           Case{"2024-03-05T07:08:09.5Z", "D:20240305070809Z"},
           Case{"", std::nullopt},
           Case{"2024-03-05", std::nullopt},
           Case{"2024-03-05T07:08:09.000", std::nullopt},
           Case{"2024-03-05T07:08:09.000+01:00", std::nullopt},
           Case{"2024-03-05T07:08:09.Z", std::nullopt},
           Case{"2024-03-05 07:08:09.000Z", std::nullopt},
           Case{"2024-0a-05T07:08:09.000Z", std::nullopt},
           Case{"2024-03-05T07:08:09.000Z)", std::nullopt},
       }) {
    EXPECT_EQ(pdf_date_from_iso(c.iso), c.pdf) << c.iso;
  }
}

TEST(PdfAnnotations, EveryKindBecomesItsStandardAnnotationWithItsEntries) {
  FixturePage page;
  page.attributes = "/MediaBox [0 0 200 100]";
  const std::string input = build_pdf({.pages = {page, page}});
  const std::string output = written(input, kEveryKind);
  EXPECT_TRUE(qpdf_check_passes(output));
  auto opened = open_pdf(output);

  // Marks outside the document and a highlight without lines are not written.
  auto first = annots_of(opened.pages[0]);
  auto second = annots_of(opened.pages[1]);
  // The sizes are asserted before indexing, and also show that the two unwritable marks left
  // nothing behind.
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);

  QPDFObjectHandle highlight = first[0];
  EXPECT_TRUE(highlight.isIndirect());
  EXPECT_EQ(highlight.getKey("/Type").getName(), "/Annot");
  EXPECT_EQ(highlight.getKey("/Subtype").getName(), "/Highlight");
  EXPECT_EQ(highlight.getKey("/NM").getUTF8Value(), kHighlightId);
  EXPECT_EQ(highlight.getKey("/Contents").getUTF8Value(), "Check this");
  EXPECT_EQ(highlight.getKey("/CreationDate").getUTF8Value(), "D:20240305070809Z");
  // /M comes from updatedAt and /CreationDate from createdAt; the .345 seconds are dropped.
  EXPECT_EQ(highlight.getKey("/M").getUTF8Value(), "D:20240401101112Z");
  // 4 is the Print flag; without it a reader shows the annotation on screen but leaves it off
  // paper.
  EXPECT_EQ(highlight.getKey("/F").getIntValue(), 4) << "printed as shown";
  EXPECT_TRUE(highlight.getKey("/P").isIndirect());
  // /P has to refer to the page object itself, so object ids are compared and not contents.
  EXPECT_EQ(highlight.getKey("/P").getObjGen(), opened.pages[0].getObjectHandle().getObjGen());
  // #E8A547 split into its bytes: E8 is 232, A5 is 165 and 47 is 71, each divided by 255.
  expect_near_all(numbers_of(highlight.getKey("/C")), {232 / 255.0, 165 / 255.0, 71 / 255.0}, "/C");
  EXPECT_DOUBLE_EQ(highlight.getKey("/CA").getNumericValue(), 0.5);
  // Per line: upper-left, upper-right, lower-left, lower-right in user space.
  expect_near_all(numbers_of(highlight.getKey("/QuadPoints")),
                  {20, 80, 80, 80, 20, 75, 80, 75, 20, 75, 60, 75, 20, 70, 60, 70}, "/QuadPoints");
  // The lines' extent with a point of room, so no reader's clip cuts their edges.
  expect_near_all(numbers_of(highlight.getKey("/Rect")), {19, 69, 81, 81}, "highlight /Rect");

  QPDFObjectHandle ink = first[1];
  EXPECT_EQ(ink.getKey("/Subtype").getName(), "/Ink");
  EXPECT_FALSE(ink.hasKey("/Contents")) << "an empty note is no note";
  EXPECT_DOUBLE_EQ(ink.getKey("/CA").getNumericValue(), 0.92);
  ASSERT_EQ(ink.getKey("/InkList").getArrayNItems(), 1);
  // The point (0.75, 0.75) becomes x 150 and y 100 - 75 = 25; the points keep the order they were
  // drawn in.
  expect_near_all(numbers_of(ink.getKey("/InkList").getArrayItem(0)), {100, 50, 150, 50, 150, 25},
                  "/InkList");
  EXPECT_NEAR(ink.getKey("/BS").getKey("/W").getNumericValue(), 2.2, 1e-3) << "0.011 × 200";
  // The points span 100..150 × 25..50. Half the line width, 1.1, plus one point of room moves each
  // side out by 2.1.
  expect_near_all(numbers_of(ink.getKey("/Rect")), {97.9, 22.9, 152.1, 52.1}, "ink /Rect");

  QPDFObjectHandle square = second[0];
  EXPECT_EQ(square.getKey("/Subtype").getName(), "/Square");
  EXPECT_EQ(square.getKey("/Contents").getUTF8Value(), "Figure");
  EXPECT_DOUBLE_EQ(square.getKey("/CA").getNumericValue(), 1);
  EXPECT_DOUBLE_EQ(square.getKey("/BS").getKey("/W").getNumericValue(), 2);
  // The region 50..150 × 50..75 itself: a square's border lies inside its /Rect.
  expect_near_all(numbers_of(square.getKey("/Rect")), {50, 50, 150, 75}, "square /Rect");

  for (QPDFObjectHandle annot : {highlight, ink, square}) {
    QPDFObjectHandle form = annot.getKey("/AP").getKey("/N");
    ASSERT_TRUE(form.isStream());
    EXPECT_EQ(form.getDict().getKey("/Subtype").getName(), "/Form");
    // With /BBox equal to /Rect and no /Matrix, a reader neither scales nor shifts the appearance,
    // so its drawing can use the page's own coordinates.
    EXPECT_EQ(numbers_of(form.getDict().getKey("/BBox")), numbers_of(annot.getKey("/Rect")));
    QPDFObjectHandle alpha = form.getDict().getKey("/Resources").getKey("/ExtGState").getKey("/A0");
    // A reader that draws the appearance takes the opacity from the form's graphics state, while
    // one that builds its own takes /CA. The two must agree for the mark to look the same in both.
    EXPECT_EQ(alpha.getKey("/ca").getNumericValue(), annot.getKey("/CA").getNumericValue());
  }
  // The pages' own content is left as it was.
  for (auto& p : opened.pages) {
    // Still one stream with the fixture's text: annotations are added beside the content, without
    // even a wrapper around it.
    auto streams = test::content_streams(p);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(test::stream_text(streams[0]), "0 0 1 rg 10 10 50 50 re f");
  }
}

TEST(PdfAnnotations, NotesOfAnyTextReadBackExactly) {
  const std::string input = build_pdf({});
  // Parentheses and backslashes are syntax in a PDF literal string. The "þÿ" case is subtler: in
  // PDFDocEncoding those letters are the bytes FE FF, the UTF-16 byte-order mark, so written
  // plainly the note would be decoded as UTF-16.
  for (const std::string note : {
           std::string("plain (balanced) and unbalanced ) ( parentheses"),
           std::string("back\\slash \\) \\\\ and a trailing one \\"),
           std::string("Résumé naïve façade"),
           std::string("emoji 🙂 and CJK 注釈, a line\nbreak\r\nand a tab\t"),
           std::string("\xc3\xbe\xc3\xbf leading bytes that look like a byte-order mark"),
           std::string("%PDF endobj >> << /Type /Annot"),
       }) {
    Json marks = Json::array({{{"id", "a"}, {"page", 1}, {"type", "region"}, {"note", note},
                               {"region", {{"x", 0.1}, {"y", 0.1}, {"width", 0.1}, {"height", 0.1}}}}});
    const std::string output = written(input, marks);
    EXPECT_TRUE(qpdf_check_passes(output)) << note;
    auto opened = open_pdf(output);
    auto annots = annots_of(opened.pages[0]);
    ASSERT_EQ(annots.size(), 1u);
    QPDFObjectHandle contents = annots[0].getKey("/Contents");
    EXPECT_EQ(contents.getUTF8Value(), note);
    // Text beyond PDFDocEncoding is written as UTF-16BE behind its byte-order mark.
    if (note.find("🙂") != std::string::npos) {
      // getStringValue gives the stored bytes, where the mark is still visible; getUTF8Value above
      // has already decoded them.
      EXPECT_TRUE(contents.getStringValue().starts_with("\xFE\xFF")) << note;
    }
  }
}

TEST(PdfAnnotations, ThePageOwnAnnotationsStayAndSharedArraysAreNotChanged) {
  test::PdfBuilder b;
  const int root = b.reserve();
  const int tree = b.reserve();
  const int link = b.add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Border [0 0 0] >>");
  // The array is an object of its own and both pages refer to it. Appending to it in place would
  // make the mark appear on page 2 as well, so page 1 needs its own copy.
  const int shared = b.add("[" + std::to_string(link) + " 0 R]");
  const std::string page_body = "<< /Type /Page /Parent " + std::to_string(tree) +
                                " 0 R /MediaBox [0 0 200 100] /Annots " + std::to_string(shared) +
                                " 0 R >>";
  const int one = b.add(page_body);
  const int two = b.add(page_body);
  b.set(root, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  b.set(tree, "<< /Type /Pages /Kids [" + std::to_string(one) + " 0 R " + std::to_string(two) +
                  " 0 R] /Count 2 >>");
  const std::string output = written(b.build(root), R"([{"id": "x", "page": 1, "type": "region",
      "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json);
  EXPECT_TRUE(qpdf_check_passes(output));
  auto opened = open_pdf(output);
  auto first = annots_of(opened.pages[0]);
  // The page's link keeps its place, and the new annotation goes after it.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].getKey("/Subtype").getName(), "/Link");
  EXPECT_EQ(first[1].getKey("/Subtype").getName(), "/Square");
  auto second = annots_of(opened.pages[1]);
  // The mark was for page 1, so page 2 must still show the link alone.
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].getKey("/Subtype").getName(), "/Link");
}

// On a turned page the quadrilateral's corners follow the line as it reads on
// screen, so readers that build their own highlight from /QuadPoints agree.
TEST(PdfAnnotations, QuadPointsFollowTheShownPage) {
  struct Case {
    const char* name;
    const char* attributes;
    // Upper-left, upper-right, lower-left, lower-right as seen on screen, in unrotated user space.
    std::vector<double> quad;
  };
  // The line x 0.25..0.75, y 0.5..0.75 of the page as shown.
  for (const Case& c : {
           // With the crop box, x is 100 + 0.25 × 200 = 150 and the top is 300 - 0.5 × 100 = 250.
           // Turned by 90, the shown height runs along the page's x and the shown width along its
           // y: the upper-left corner (0.25, 0.5) becomes x 0.5 × 200 = 100, y 0.25 × 100 = 25,
           // and the upper-right (100, 75).
           Case{"upright", "/MediaBox [0 0 200 100]", {50, 50, 150, 50, 50, 25, 150, 25}},
           Case{"crop box", "/MediaBox [0 0 612 792] /CropBox [100 200 300 300]",
                {150, 250, 250, 250, 150, 225, 250, 225}},
           Case{"rotated 90", "/MediaBox [0 0 200 100] /Rotate 90",
                {100, 25, 100, 75, 150, 25, 150, 75}},
           Case{"rotated 180", "/MediaBox [0 0 200 100] /Rotate 180",
                {150, 50, 50, 50, 150, 75, 50, 75}},
           Case{"rotated 270", "/MediaBox [0 0 200 100] /Rotate 270",
                {100, 75, 100, 25, 50, 75, 50, 25}},
       }) {
    FixturePage page;
    page.attributes = c.attributes;
    // This mark has no id, colour, opacity or dates, so it also shows that a highlight is written
    // without them.
    const std::string output = written(build_pdf({.pages = {page}}), R"([{"page": 1,
        "type": "highlight", "rects": [{"x": 0.25, "y": 0.5, "width": 0.5, "height": 0.25}]}])"_json);
    auto opened = open_pdf(output);
    auto annots = annots_of(opened.pages[0]);
    ASSERT_EQ(annots.size(), 1u) << c.name;
    expect_near_all(numbers_of(annots[0].getKey("/QuadPoints")), c.quad, c.name);
  }
}

TEST(PdfAnnotations, MalformedMarksAndUnreadablePagesAreErrors) {
  const std::string plain = build_pdf({});
  struct Case {
    Json marks;
    std::string error;
  };
  // Marks are counted from 1 in messages, as the second case shows with a sound id-less mark ahead
  // of the bad one. In the last case 1e308 is itself a finite double, but adding the width or
  // scaling to the page passes the largest double, about 1.8e308, so the computed geometry has to
  // be checked too.
  for (const Case& c : {
           Case{R"([{"page": 1, "type": "region", "note": 3}])"_json, "mark 1: note must be text"},
           Case{R"([{"page": 1, "type": "region"}, {"page": 1, "type": "region", "id": {}}])"_json,
                "mark 2: id must be text"},
           Case{R"([{"page": 1, "type": "region", "createdAt": 0}])"_json,
                "mark 1: createdAt must be text"},
           Case{R"([{"page": 1, "type": "draw", "opacity": -1}])"_json,
                "mark 1: opacity must lie between 0 and 1"},
           Case{R"([{"page": 1, "type": "region", "region": {"x": 1e308, "y": 0,
                 "width": 1e308, "height": 1}}])"_json,
                "mark 1: geometry out of range"},
       }) {
    auto result = annotate_pdf(plain, c.marks, options(MarksForm::annotations));
    ASSERT_FALSE(result.ok()) << c.marks.dump();
    EXPECT_EQ(result.error(), c.error);
  }
  FixturePage boxless;
  // Without a box there is nothing to turn the mark's fractions into points, so the export fails
  // and names the page.
  boxless.attributes = "";
  auto result = annotate_pdf(build_pdf({.pages = {boxless}}), R"([{"page": 1, "type": "region",
      "region": {"x": 0, "y": 0, "width": 1, "height": 1}}])"_json, options(MarksForm::annotations));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "page 1: no readable media box");
  // The list of marks is empty, so the refusal comes from the document alone.
  auto encrypted = annotate_pdf(test::encrypt_pdf(plain, "", "owner"), Json::array(),
                                options(MarksForm::annotations));
  ASSERT_FALSE(encrypted.ok());
  EXPECT_EQ(encrypted.error(), "the document is encrypted");
}

// --- Seen by a reader ---------------------------------------------------------------

// How many pixels of `a` that differ from `blank` have no pixel of `b` within
// one pixel that looks alike: what `a` shows where `b` shows nothing like it.
int unmatched(const test::Raster& a, const test::Raster& b, const test::Raster& blank) {
  // A difference of up to 24 in each colour channel counts as alike, which absorbs slight
  // differences in edge smoothing.
  auto alike = [](std::array<int, 3> p, std::array<int, 3> q) {
    for (int i = 0; i < 3; ++i) {
      if (std::abs(p[i] - q[i]) > 24) return false;
    }
    return true;
  };
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // Pixels that look like the blank page are skipped, so what counts is what `a` adds to it.
      if (alike(a.pixel(x, y), blank.pixel(x, y))) continue;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int bx = x + dx;
          const int by = y + dy;
          // The bounds are tested first, and && stops there, so no pixel outside `b` is read at
          // the borders.
          found = bx >= 0 && by >= 0 && bx < b.width && by < b.height &&
                  alike(a.pixel(x, y), b.pixel(bx, by));
        }
      }
      if (!found) ++count;
    }
  }
  return count;
}

// Counts exact differences, so faint edge pixels that unmatched() would pass over are included.
// Both rasters must be the same size.
int marked_pixels(const test::Raster& page, const test::Raster& blank) {
  int count = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) count += page.pixel(x, y) != blank.pixel(x, y);
  }
  return count;
}

// poppler draws each annotation's appearance where the painted export puts the
// same mark, to within a point (a square's border lies just inside its edge):
// on an upright page, on one whose crop box is offset, on a turned one.
TEST(PdfAnnotations, ReaderShowsThemWhereThePaintedExportPutsTheMarks) {
  FixturePage upright;
  upright.attributes = "/MediaBox [0 0 200 100]";
  // No page content, so what differs from the blank render comes from the marks. The two pages
  // below are copied from this one and inherit that.
  upright.contents = {};
  FixturePage cropped = upright;
  cropped.attributes = "/MediaBox [0 0 400 300] /CropBox [120 90 320 190]";
  FixturePage turned = upright;
  turned.attributes = "/MediaBox [100 100 400 300] /CropBox [150 120 350 280] /Rotate 90";
  const std::string input = build_pdf({.pages = {upright, cropped, turned}});
  Json marks = Json::array();
  for (int page = 1; page <= 3; ++page) {
    // The highlight's two lines overlap between y 0.2 and 0.25. At half opacity, painting that
    // strip twice gives a clearly darker colour than painting it once, so the two exports must
    // treat the overlap alike.
    Json kinds = Json::parse(R"([
      {"type": "highlight", "color": "#2060C0", "opacity": 0.5,
       "rects": [{"x": 0.1, "y": 0.1, "width": 0.4, "height": 0.15},
                 {"x": 0.1, "y": 0.2, "width": 0.3, "height": 0.15}]},
      {"type": "draw", "color": "#C02040", "opacity": 1,
       "stroke": {"points": [{"x": 0.6, "y": 0.2}, {"x": 0.9, "y": 0.2}], "width": 0.03}},
      {"type": "region", "color": "#208040", "opacity": 1,
       "region": {"x": 0.2, "y": 0.6, "width": 0.5, "height": 0.3}}])");
    for (auto& mark : kinds) {
      mark["page"] = page;
      // The list grows with each mark, so its size gives ids from mark-0 to mark-8 without repeats
      // across the pages.
      mark["id"] = "mark-" + std::to_string(marks.size());
      marks.push_back(mark);
    }
  }
  const std::string painted = written(input, marks, MarksForm::painted);
  const std::string annotated = written(input, marks, MarksForm::annotations);
  for (int page = 1; page <= 3; ++page) {
    test::Raster blank = test::render_page(input, page, true);
    test::Raster expected = test::render_page(painted, page, true);
    test::Raster actual = test::render_page(annotated, page, true);
    // Pixels are compared at the same coordinates, which means something only if both renders have
    // the same size.
    ASSERT_EQ(actual.width, expected.width) << "page " << page;
    ASSERT_EQ(actual.height, expected.height) << "page " << page;
    const int marked = marked_pixels(expected, blank);
    // The painted marks must change more than a tenth of the page; otherwise the limits below
    // would be measured against next to nothing.
    EXPECT_GT(marked, actual.width * actual.height / 10) << "page " << page;
    // Up to 2% of the marked pixels may differ. Both directions are needed: if the annotations
    // weren't drawn at all, this line would count 0 and pass, and the next one would catch it.
    EXPECT_LT(unmatched(actual, expected, blank), marked / 50) << "page " << page;
    EXPECT_LT(unmatched(expected, actual, blank), marked / 50) << "page " << page;
  }
}

}  // namespace
}  // namespace kest
