// The annotated PDF writer: marks painted into generated documents, read back with qpdf and
// poppler.
#include "services/pdf/pdf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "config/app_config.h"
#include "pdf_fixtures.h"
#include "services/pdf/document_info.h"
#include "services/pdf/hex_color.h"
#include "services/pdf/page_frame.h"
#include "services/pdf/paint_marks.h"
#include "services/pdf/pdf_number.h"

namespace kest {
namespace {

using namespace std::chrono_literals;
using test::build_pdf;
using test::content_operations;
using test::content_streams;
using test::FixtureDocument;
using test::FixturePage;
using test::open_pdf;
using test::stream_text;

// Checks the PDF writer from its small conversions (colour, number, date, geometry, mark parsing)
// up to whole files. Most tests follow one path: build_pdf makes a document, `annotated` runs the
// writer on it, open_pdf reads the result, and the page's operations are compared with literal
// text. Tests that expect an error call annotate_pdf themselves. Marks are fractions measured from
// the top-left of the page as shown, while PDF counts upwards from the bottom, so expected y
// values are subtracted from the top edge. The last test renders the output with poppler, which
// checks the same geometry without relying on operator text. One fixed export time keeps dates and
// bytes repeatable.
const std::chrono::system_clock::time_point kExportTime =
    std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + 7h + 8min + 9s;

// The fixed time and static_id take out what would differ between two runs; WritesACompleteNewFile
// compares two outputs byte for byte and depends on both.
PdfWriterOptions test_options() {
  return {.software = "Kest 0.1.2", .now = kExportTime, .static_id = true};
}

// For input that must succeed. On an error it records the message as a test failure and returns an
// empty string, which open_pdf then cannot parse.
std::string annotated(const std::string& pdf, const Json& marks) {
  auto result = annotate_pdf(pdf, marks, test_options());
  if (!result) {
    ADD_FAILURE() << result.error();
    return {};
  }
  return result.value();
}

// The page's operations with each "/Name gs" replaced by the entries of the
// graphics-state dictionary it selects, e.g. "gs /ca 0.5".
std::vector<std::string> operations_with_states(QPDFPageObjectHelper& page,
                                                QPDFObjectHandle stream) {
  // getAttribute also finds resources inherited from the page tree; passing false keeps qpdf from
  // copying them into the page, so looking does not alter the document.
  QPDFObjectHandle states = page.getAttribute("/Resources", false).getKey("/ExtGState");
  std::vector<std::string> result;
  // Taken by value because the gs entries are rewritten in place.
  for (std::string op : content_operations(stream)) {
    if (op.ends_with(" gs")) {
      // Drops the three characters of " gs": "/KestGS1 gs" leaves "/KestGS1". Expected lists can
      // then state the opacity and need not fix the names the writer picks.
      QPDFObjectHandle state = states.getKey(op.substr(0, op.size() - 3));
      EXPECT_EQ(state.getKey("/Type").unparse(), "/ExtGState") << op;
      op = "gs";
      // Looked up in a fixed order, so a state holding both alphas would read the same each time.
      for (const char* key : {"/ca", "/CA"}) {
        if (state.hasKey(key)) op += std::string(" ") + key + " " + state.getKey(key).unparse();
      }
    }
    result.push_back(op);
  }
  return result;
}

// The writer puts the marks in the page's last stream, after the closing Q or alone on a page that
// had no content.
std::vector<std::string> mark_operations(QPDFPageObjectHelper& page) {
  return operations_with_states(page, content_streams(page).back());
}

// --- Colours, numbers, dates ----------------------------------------------------------

TEST(PdfColor, SixHexDigitsOrYellow) {
  const RgbColor yellow{1, 1, 0};
  // E8, A5 and 47 in hexadecimal are 232, 165 and 71; a component is its byte divided by 255.
  const RgbColor orange{232 / 255.0, 165 / 255.0, 71 / 255.0};
  struct Case {
    const char* text;
    RgbColor expected;
  };
  // Exactly six hex digits of either case count, with or without one leading #. Anything else
  // gives yellow and no error: five or seven digits, a second #, a leading space, the three-digit
  // short form, colour names.
  for (const Case& c :
       {Case{"#E8A547", orange}, Case{"E8A547", orange}, Case{"#e8a547", orange},
        Case{"#e8A547", orange}, Case{"#000000", {0, 0, 0}}, Case{"#FFFFFF", {1, 1, 1}},
        Case{"", yellow}, Case{"#", yellow}, Case{"#E8A54", yellow}, Case{"#E8A5470", yellow},
        Case{"##E8A547", yellow}, Case{" #E8A547", yellow}, Case{"#E8A5G7", yellow},
        Case{"#FFF", yellow}, Case{"red", yellow}, Case{"rgb(1,2,3)", yellow}}) {
    EXPECT_EQ(parse_hex_color(c.text), c.expected) << c.text;
  }
}

TEST(PdfNumber, PlainDecimalsWithoutExponentOrNegativeZero) {
  struct Case {
    double value;
    const char* text;
  };
  // Values are rounded to four decimals and trailing zeros dropped, so 0.00004 becomes 0 and
  // 0.00005 becomes 0.0001. A small negative value must not come out as -0. The 1e20 case is
  // written out in full because PDF numbers have no exponent form. The 617.76 case is the lower
  // edge of a highlight on a page 792 high.
  for (const Case& c :
       {Case{0, "0"}, Case{-0.0, "0"}, Case{1, "1"}, Case{-3.5, "-3.5"}, Case{61.2, "61.2"},
        Case{792 - (0.2 * 792 + 0.02 * 792), "617.76"}, Case{232 / 255.0, "0.9098"},
        Case{0.00004, "0"}, Case{-0.00004, "0"}, Case{0.00005, "0.0001"}, Case{1e-300, "0"},
        Case{1e20, "100000000000000000000"}, Case{123456789.125, "123456789.125"}}) {
    EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
  }
}

TEST(PdfDate, UniversalTimeEndingInZ) {
  EXPECT_EQ(pdf_date(kExportTime), "D:20240305070809Z");
  // Fractions of a second are cut off, not rounded: 999 ms later the text still ends in 09.
  EXPECT_EQ(pdf_date(kExportTime + 999ms), "D:20240305070809Z");
  EXPECT_EQ(pdf_date(std::chrono::sys_days{std::chrono::year{1999} / 12 / 31} + 23h + 59min + 59s),
            "D:19991231235959Z");
}

TEST(PdfWriterOptions, NameTheApplicationAndItsVersion) {
  // Pins the exact text, so a change of name or version in the built-in configuration has to be
  // made here as well.
  EXPECT_EQ(pdf_writer_options(builtin_config()).software, "Kest 0.1.2");
}

// --- Geometry -----------------------------------------------------------------------

TEST(PdfPageFrame, MapsShownFractionsIntoUserSpace) {
  // The rectangle starts a tenth from the left and a fifth from the top, with four different
  // numbers so that swapped axes or sides would show.
  const NormRect rect{0.1, 0.2, 0.3, 0.1};
  const NormPoint point{0.25, 0.5};
  struct Case {
    const char* name;
    PageFrame frame;
    UserRect rect;
    UserPoint point;
    double shown_width;
  };
  // Upright: x = 0.1 * 612 = 61.2, and y = 792 - (0.2 + 0.1) * 792 = 554.4, the lower edge. The
  // offset box has the same size, so its corner (100, 200) is simply added. Turned 90, the shown x
  // runs along the user y axis: x = 0.2 * 612 = 122.4, y = 0.1 * 792 = 79.2, and width and height
  // trade places. At 180 and 270 the far side is subtracted instead, as in 612 - 0.4 * 612 =
  // 367.2.
  for (const Case& c : {
           Case{"upright", {{0, 0, 612, 792}, 0}, {61.2, 554.4, 183.6, 79.2}, {153, 396}, 612},
           Case{"offset box",
                {{100, 200, 712, 992}, 0},
                {161.2, 754.4, 183.6, 79.2},
                {253, 596},
                612},
           Case{"turned 90", {{0, 0, 612, 792}, 90}, {122.4, 79.2, 61.2, 237.6}, {306, 198}, 792},
           Case{
               "turned 180", {{0, 0, 612, 792}, 180}, {367.2, 158.4, 183.6, 79.2}, {459, 396}, 612},
           Case{
               "turned 270", {{0, 0, 612, 792}, 270}, {428.4, 475.2, 61.2, 237.6}, {306, 594}, 792},
       }) {
    // Products of decimal fractions are not exact in binary, hence the tolerance for coordinates.
    UserRect r = c.frame.to_user(rect);
    EXPECT_NEAR(r.x, c.rect.x, 1e-9) << c.name;
    EXPECT_NEAR(r.y, c.rect.y, 1e-9) << c.name;
    EXPECT_NEAR(r.width, c.rect.width, 1e-9) << c.name;
    EXPECT_NEAR(r.height, c.rect.height, 1e-9) << c.name;
    UserPoint p = c.frame.to_user(point);
    EXPECT_NEAR(p.x, c.point.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.point.y, 1e-9) << c.name;
    // A quarter turn shows the page 792 wide, not 612. Stroke widths are fractions of this shown
    // width.
    EXPECT_EQ(c.frame.shown_width(), c.shown_width) << c.name;
  }
}

// --- Reading the marks --------------------------------------------------------------

TEST(PdfMarks, DefaultsForAbsentFields) {
  auto marks = read_paint_marks(R"([
    {"page": 1, "type": "highlight", "rects": [{"x": 0, "y": 0, "width": 1, "height": 1}]},
    {"page": 2.0, "type": "draw", "color": null, "opacity": null, "note": "kept out",
     "stroke": {"width": 0.01, "points": [{"y": 0.5, "x": 0.25}]}},
    {"page": 3, "type": "region"},
    {"page": 3, "type": "paint", "region": {"x": 0, "y": 0, "width": 1, "height": 1}}
  ])"_json);
  ASSERT_TRUE(marks) << marks.error();
  // Marks that paint nothing stay in the list, so later ones keep their position and number in
  // error texts.
  ASSERT_EQ(marks.value().size(), 4u);
  const PaintMark& highlight = marks.value()[0];
  EXPECT_EQ(highlight.color, (RgbColor{1, 1, 0}));
  // Half opacity is the default for a highlight that names none.
  EXPECT_EQ(highlight.alpha, 0.5);
  ASSERT_TRUE(std::holds_alternative<HighlightShape>(highlight.shape));
  const PaintMark& drawing = marks.value()[1];
  // A page written as 2.0 is a whole number and accepted. The null colour and opacity in the same
  // mark are treated like absent fields, and the note is ignored.
  EXPECT_EQ(drawing.page, 2);
  ASSERT_TRUE(std::holds_alternative<StrokeShape>(drawing.shape));
  const auto& stroke = std::get<StrokeShape>(drawing.shape);
  ASSERT_EQ(stroke.points.size(), 1u);
  EXPECT_EQ(stroke.points[0].x, 0.25);
  EXPECT_EQ(stroke.points[0].y, 0.5);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(marks.value()[2].shape))
      << "a region without its rectangle paints nothing";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(marks.value()[3].shape))
      << "an unknown kind paints nothing";
}

TEST(PdfMarks, MalformedListsAreErrorsNamingTheMark) {
  // JSON text cannot spell NaN or infinity, so these values are put into the Json objects
  // directly.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Json good = R"({"page": 1, "type": "region",
                        "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}})"_json;
  // Puts the altered mark second, after a valid one, so that the expected "mark 2" proves the
  // count starts at 1 and the first mark was accepted. Setting a key to null is not the same as
  // leaving it out: page and type refuse null.
  auto with = [&](const char* key, Json value) {
    Json mark = good;
    mark[key] = std::move(value);
    return Json::array({good, mark});
  };
  struct Case {
    Json marks;
    const char* error;
  };
  // Texts give the path to the faulty value, such as region.height or stroke.points[0].x. List
  // positions inside a mark count from 0, the marks themselves from 1. Opacity is checked in
  // steps: a number, then finite, then between 0 and 1.
  const Case cases[] = {
      {Json::object(), "marks must be a list"},
      {Json::array({good, 5}), "mark 2: must be an object"},
      {with("page", nullptr), "mark 2: page must be a whole number"},
      {with("page", "1"), "mark 2: page must be a whole number"},
      {with("page", 1.5), "mark 2: page must be a whole number"},
      {with("page", nan), "mark 2: page must be a whole number"},
      {with("type", 3), "mark 2: type must be text"},
      {with("type", nullptr), "mark 2: type must be text"},
      {with("color", 0xE8A547), "mark 2: color must be text"},
      {with("opacity", "0.5"), "mark 2: opacity must be a number"},
      {with("opacity", nan), "mark 2: opacity must be a finite number"},
      {with("opacity", 1.01), "mark 2: opacity must lie between 0 and 1"},
      {with("opacity", -0.1), "mark 2: opacity must lie between 0 and 1"},
      {with("region", Json::array({0, 0, 1, 1})), "mark 2: region must be a rectangle"},
      {with("region", R"({"x": 0, "y": 0, "width": 1})"_json),
       "mark 2: region.height must be a number"},
      {with("region", Json{{"x", inf}, {"y", 0}, {"width", 1}, {"height", 1}}),
       "mark 2: region.x must be a finite number"},
      {Json::array({R"({"page": 1, "type": "highlight", "rects": {"x": 0}})"_json}),
       "mark 1: rects must be a list"},
      {Json::array({R"({"page": 1, "type": "highlight", "rects": [null]})"_json}),
       "mark 1: rects[0] must be a rectangle"},
      {Json::array({R"({"page": 1, "type": "draw", "stroke": {"points": []}})"_json}),
       "mark 1: stroke.width must be a number"},
      {Json::array({R"({"page": 1, "type": "draw", "stroke": {"width": 0.01}})"_json}),
       "mark 1: stroke.points must be a list"},
      {Json::array(
           {R"({"page": 1, "type": "draw", "stroke": {"width": 0.01, "points": [{"x": "0", "y": 0}]}})"_json}),
       "mark 1: stroke.points[0].x must be a number"},
  };
  // A sound document, so any error must come from the marks.
  const std::string pdf = build_pdf({});
  for (const Case& c : cases) {
    auto result = annotate_pdf(pdf, c.marks, test_options());
    ASSERT_FALSE(result) << c.marks.dump();
    EXPECT_EQ(result.error(), c.error) << c.marks.dump();
  }
}

TEST(PdfWriter, GeometryThatOverflowsIsAnError) {
  // The value 1e308 is finite and passes the field checks. Multiplied by the page width of 612 it
  // exceeds the largest double, about 1.8e308, so the error can arise only once the mark is placed
  // on its page.
  auto result = annotate_pdf(build_pdf({}), R"([{"page": 1, "type": "region",
      "region": {"x": 1e308, "y": 0, "width": 0.1, "height": 0.1}}])"_json,
                             test_options());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "mark 1: geometry out of range");
}

// --- Page content -------------------------------------------------------------------

TEST(PdfWriter, PaintsEachItemInItsOwnStateAfterTheWrappedContent) {
  // Four marks give six painted items: two highlight rectangles, two line segments from three
  // points, one region and one more segment.
  const std::string output = annotated(build_pdf({}), R"([
    {"page": 1, "type": "highlight", "color": "#E8A547", "opacity": 0.5,
     "rects": [{"x": 0.1, "y": 0.2, "width": 0.3, "height": 0.02},
               {"x": 0.1, "y": 0.25, "width": 0.2, "height": 0.02}]},
    {"page": 1, "type": "draw", "color": "#1E6FD9", "opacity": 0.92,
     "stroke": {"points": [{"x": 0.5, "y": 0.5}, {"x": 0.52, "y": 0.51}, {"x": 0.55, "y": 0.5}],
                "width": 0.0014}},
    {"page": 1, "type": "region", "color": "#3A7D44", "opacity": 0.3,
     "region": {"x": 0.05, "y": 0.1, "width": 0.5, "height": 0.25}},
    {"page": 1, "type": "draw", "color": "not a colour", "opacity": 0.5,
     "stroke": {"points": [{"x": 0.1, "y": 0.1}, {"x": 0.2, "y": 0.2}], "width": 0.01}}
  ])"_json);
  auto opened = open_pdf(output);
  ASSERT_EQ(opened.pages.size(), 1u);
  auto streams = content_streams(opened.pages[0]);
  ASSERT_EQ(streams.size(), 4u);
  EXPECT_EQ(content_operations(streams[0]), std::vector<std::string>{"q"});
  // The page's own stream must come through byte for byte; the wrapping sits in separate streams
  // around it.
  EXPECT_EQ(stream_text(streams[1]), "0 0 1 rg 10 10 50 50 re f");
  EXPECT_EQ(content_operations(streams[2]), std::vector<std::string>{"Q"});

  // First highlight: x = 0.1 * 612 = 61.2, y = 792 - 0.22 * 792 = 617.76, size 0.3 * 612 = 183.6
  // by 0.02 * 792 = 15.84. The first stroke would be 0.0014 * 612 = 0.857 wide and is raised to 1.
  // Its middle point is (0.52 * 612, 792 - 0.51 * 792) = (318.24, 388.08). The region's corner is
  // (30.6, 792 - 0.35 * 792 = 514.8). The q and Q around each item keep its colour, width and
  // shift from reaching the next.
  const std::vector<std::string> expected = {
      // Highlight lines: filled, no outline, fill alpha.
      "q", "gs /ca 0.5", "0.9098 0.6471 0.2784 rg", "0 w", "[ ] 0 d", "1 0 0 1 61.2 617.76 cm",
      "0 0 m", "0 15.84 l", "183.6 15.84 l", "183.6 0 l", "h", "f", "Q",  //
      "q", "gs /ca 0.5", "0.9098 0.6471 0.2784 rg", "0 w", "[ ] 0 d", "1 0 0 1 61.2 578.16 cm",
      "0 0 m", "0 15.84 l", "122.4 15.84 l", "122.4 0 l", "h", "f", "Q",
      // A stroke of three points: two round-capped lines, at least 1 point wide.
      "q", "gs /CA 0.92", "0.1176 0.4353 0.851 RG", "1 w", "[ ] 0 d", "1 J", "306 396 m",
      "318.24 388.08 l", "S", "Q",  //
      "q", "gs /CA 0.92", "0.1176 0.4353 0.851 RG", "1 w", "[ ] 0 d", "1 J", "318.24 388.08 m",
      "336.6 396 l", "S", "Q",
      // A region: outlined 2 points wide, opaque whatever its opacity.
      "q", "gs /ca 1", "0.2275 0.4902 0.2667 RG", "2 w", "[ ] 0 d", "1 0 0 1 30.6 514.8 cm",
      "0 0 m", "0 198 l", "306 198 l", "306 0 l", "h", "S", "Q",
      // An unreadable colour paints yellow; width 0.01 of the page is 6.12 points.
      "q", "gs /CA 0.5", "1 1 0 RG", "6.12 w", "[ ] 0 d", "1 J", "61.2 712.8 m", "122.4 633.6 l",
      "S", "Q"};
  EXPECT_EQ(operations_with_states(opened.pages[0], streams[3]), expected);

  QPDFObjectHandle states = opened.pages[0].getAttribute("/Resources", false).getKey("/ExtGState");
  // Six items need four dictionaries: fill alpha 0.5, stroke alpha 0.92, fill alpha 1 and stroke
  // alpha 0.5. Fill and stroke alpha are separate keys, so the two values of 0.5 do not share.
  EXPECT_EQ(states.getKeys().size(), 4u) << "items of equal alpha share one dictionary";
}

TEST(PdfWriter, ContentOfEveryShapeIsWrappedOrReceivesTheMarksAlone) {
  const Json marks = R"([{"page": 1, "type": "region",
                          "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json;
  struct Case {
    const char* name;
    FixturePage page;
    std::vector<std::string> streams;  // the decoded streams of the page afterwards
  };
  FixturePage one_stream;
  // This content moves the origin and does not restore it. Without the q and Q around it, the
  // marks would land 100 points off in both directions.
  one_stream.contents = {"0 g 1 0 0 1 100 100 cm"};
  FixturePage array_of_one = one_stream;
  array_of_one.contents_as_array = true;
  FixturePage two_streams;
  // The text object starts in one stream and ends in the next, so the streams must keep their
  // order with nothing placed between them.
  two_streams.contents = {"BT /F1 12 Tf", "(split) Tj ET"};
  FixturePage no_content;
  no_content.contents = {};
  // The last entry, "marks", merely holds a place: that stream is checked by its first and last
  // operators. The newlines around Q keep it from running into the last token of the page's
  // content.
  const Case cases[] = {
      {"one stream", one_stream, {"q\n", "0 g 1 0 0 1 100 100 cm", "\nQ\n", "marks"}},
      {"array of one", array_of_one, {"q\n", "0 g 1 0 0 1 100 100 cm", "\nQ\n", "marks"}},
      {"two streams", two_streams, {"q\n", "BT /F1 12 Tf", "(split) Tj ET", "\nQ\n", "marks"}},
      {"no content", no_content, {"marks"}},
  };
  for (const Case& c : cases) {
    auto opened = open_pdf(annotated(build_pdf({.pages = {c.page}}), marks));
    QPDFObjectHandle contents = opened.pages[0].getObjectHandle().getKey("/Contents");
    // A page left with one stream refers to it directly; with more, /Contents is an array.
    EXPECT_EQ(contents.isStream(), c.streams.size() == 1) << c.name;
    auto streams = content_streams(opened.pages[0]);
    ASSERT_EQ(streams.size(), c.streams.size()) << c.name;
    // Stops one short of the end, because the marks stream has no literal text to compare with.
    for (std::size_t i = 0; i + 1 < streams.size(); ++i) {
      EXPECT_EQ(stream_text(streams[i]), c.streams[i]) << c.name << " stream " << i;
    }
    EXPECT_EQ(content_operations(streams.back()).front(), "q") << c.name;
    EXPECT_EQ(content_operations(streams.back()).back(), "Q") << c.name;
  }
}

TEST(PdfWriter, SkipsMarksOutsideTheDocumentAndLeavesUnmarkedPagesAlone) {
  FixturePage plain;
  // A resource dictionary of its own lets the test see that an unmarked page's resources are not
  // touched either.
  plain.attributes = "/MediaBox [0 0 612 792] /Resources << /ProcSet [/PDF] >>";
  const std::string input = build_pdf({.pages = {plain, plain, plain}});
  const std::string region =
      R"("type": "region", "region": {"x": 0, "y": 0, "width": 1, "height": 1})";
  // The document has pages 1 to 3. Marks on 0, -1, 4 and 1e30 are skipped without an error, even
  // though 1e30 fits no int. The mark on page 3 has a kind that paints nothing, so that page
  // counts as unmarked.
  const std::string output = annotated(
      input, Json::parse("[{\"page\": 0, " + region + "}, {\"page\": -1, " + region +
                         "}, {\"page\": 4, " + region + "}, {\"page\": 1e30, " + region +
                         "}, {\"page\": 2, " + region + "}, {\"page\": 3, \"type\": \"note\"}]"));
  auto original = open_pdf(input);
  auto opened = open_pdf(output);
  ASSERT_EQ(opened.pages.size(), 3u);
  // Indexes 0 and 2 are pages 1 and 3. Their keys, resources and single direct stream must match
  // the input.
  for (int unmarked : {0, 2}) {
    QPDFObjectHandle before = original.pages[unmarked].getObjectHandle();
    QPDFObjectHandle after = opened.pages[unmarked].getObjectHandle();
    EXPECT_EQ(after.getKeys(), before.getKeys()) << "page " << unmarked + 1;
    EXPECT_EQ(after.getKey("/Resources").unparse(), before.getKey("/Resources").unparse());
    ASSERT_TRUE(after.getKey("/Contents").isStream()) << "page " << unmarked + 1;
    EXPECT_EQ(stream_text(after.getKey("/Contents")), "0 0 1 rg 10 10 50 50 re f");
  }
  auto marked = content_streams(opened.pages[1]);
  ASSERT_EQ(marked.size(), 4u);
  const auto painted = content_operations(marked[3]);
  // A region is stroked once, so a single S means a single painted mark; the skipped ones must not
  // have been moved to this page.
  EXPECT_EQ(std::count(painted.begin(), painted.end(), "S"), 1)
      << "only the mark on page 2 is painted";
}

TEST(PdfWriter, AddsStatesUnderNewNamesToThePageOwnResources) {
  // Resources on the page itself, holding names the writer might have chosen.
  FixturePage own;
  // One name is taken among the graphics states and the other in a different resource category.
  // The writer must overwrite neither.
  own.attributes =
      "/MediaBox [0 0 612 792] /Resources << /ExtGState << /KestGS1 << /Type /ExtGState /ca 0.1 "
      ">> >> /ColorSpace << /KestGS2 /DeviceRGB >> >>";
  // Resources inherited from the page tree by both pages.
  FixturePage bare;
  // Opacity 0.4 and the region's fixed alpha of 1 differ, so two new states are needed.
  const Json marks = R"([{"page": 1, "type": "highlight", "opacity": 0.4,
                          "rects": [{"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}]},
                         {"page": 1, "type": "region",
                          "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json;

  auto opened = open_pdf(annotated(build_pdf({.pages = {own}}), marks));
  QPDFObjectHandle resources = opened.pages[0].getObjectHandle().getKey("/Resources");
  QPDFObjectHandle states = resources.getKey("/ExtGState");
  EXPECT_EQ(states.getKey("/KestGS1").getKey("/ca").unparse(), "0.1");
  EXPECT_EQ(resources.getKey("/ColorSpace").getKey("/KestGS2").unparse(), "/DeviceRGB");
  // The page's own state plus two new ones.
  EXPECT_EQ(states.getKeys().size(), 3u);
  // Entry 0 is q and entry 1 selects the state. Reading 0.4 here, not 0.1, shows that the mark
  // refers to its new state and not to the page's old /KestGS1.
  EXPECT_EQ(mark_operations(opened.pages[0])[1], "gs /ca 0.4");

  auto inherited = open_pdf(annotated(
      build_pdf({.pages = {bare, bare},
                 .tree_attributes = "/Resources << /ExtGState << /Old << /ca 0.2 >> >> >>"}),
      marks));
  QPDFObjectHandle first = inherited.pages[0].getObjectHandle().getKey("/Resources");
  // The marked page now has resources of its own, holding the inherited /Old as well as the new
  // states. Without /Old, content that uses that name would lose it.
  EXPECT_EQ(first.getKey("/ExtGState").getKeys(),
            (std::set<std::string>{"/KestGS1", "/KestGS2", "/Old"}));
  EXPECT_FALSE(inherited.pages[1].getObjectHandle().hasKey("/Resources"));
  EXPECT_EQ(inherited.pages[1].getAttribute("/Resources", false).getKey("/ExtGState").getKeys(),
            std::set<std::string>{"/Old"})
      << "the second page still inherits the tree's resources unchanged";
}

// Object numbers are written out as literals and depend on the order of the add calls: 1 catalog,
// 2 tree, 3 and 4 pages, 5 the shared resources, 6 their graphics states. Both 5 and 6 are reached
// by reference, so copying the outer dictionary alone would still let page 1 see the change in 6.
TEST(PdfWriter, SharedResourcesAreCopiedForTheMarkedPageOnly) {
  test::PdfBuilder b;
  const int catalog = b.add("<< /Type /Catalog /Pages 2 0 R >>");
  b.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R >>");
  b.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R >>");
  b.add("<< /ExtGState 6 0 R >>");
  b.add("<< /Shared << /ca 0.3 >> >>");
  auto opened = open_pdf(annotated(b.build(catalog), R"([{"page": 2, "type": "region",
      "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json));
  // Page 1 is not marked and must see the shared states as they were.
  EXPECT_EQ(opened.pages[0].getAttribute("/Resources", false).getKey("/ExtGState").getKeys(),
            std::set<std::string>{"/Shared"});
  EXPECT_EQ(opened.pages[1].getAttribute("/Resources", false).getKey("/ExtGState").getKeys(),
            (std::set<std::string>{"/KestGS1", "/Shared"}));
}

// Marks are fractions of the page as a viewer shows it: the crop box within the
// media box, turned by /Rotate; each may be inherited from the page tree.
TEST(PdfWriter, PlacesMarksWhereTheShownPageHasThem) {
  // One highlight and one line, both opaque, so a case has to list only the numbers that depend on
  // the page's box and rotation.
  const Json marks = R"([
    {"page": 1, "type": "highlight", "opacity": 1,
     "rects": [{"x": 0.1, "y": 0.2, "width": 0.3, "height": 0.1}]},
    {"page": 1, "type": "draw", "opacity": 1,
     "stroke": {"points": [{"x": 0.25, "y": 0.5}, {"x": 0.5, "y": 0.5}], "width": 0.01}}
  ])"_json;
  struct Case {
    const char* name;
    std::string page_attributes;
    std::string tree_attributes;
    const char* corner;       // the highlight's cm
    const char* path_corner;  // its far corner
    const char* line_width;
    const char* line_start;
  };
  const Case cases[] = {
      {"upright", "/MediaBox [0 0 612 792]", "", "1 0 0 1 61.2 554.4 cm", "183.6 79.2 l", "6.12 w",
       "153 396 m"},
      {"corners given the other way", "/MediaBox [612 792 0 0]", "", "1 0 0 1 61.2 554.4 cm",
       "183.6 79.2 l", "6.12 w", "153 396 m"},
      {"media box off the origin", "/MediaBox [100 200 712 992]", "", "1 0 0 1 161.2 754.4 cm",
       "183.6 79.2 l", "6.12 w", "253 596 m"},
      {"crop box", "/MediaBox [0 0 612 792] /CropBox [50 100 350 500]", "", "1 0 0 1 80 380 cm",
       "90 40 l", "3 w", "125 300 m"},
      {"crop box beyond the media box", "/MediaBox [0 0 612 792] /CropBox [-100 -100 306 900]", "",
       "1 0 0 1 30.6 554.4 cm", "91.8 79.2 l", "3.06 w", "76.5 396 m"},
      {"rotated 90", "/MediaBox [0 0 612 792] /Rotate 90", "", "1 0 0 1 122.4 79.2 cm",
       "61.2 237.6 l", "7.92 w", "306 198 m"},
      {"rotated 180", "/MediaBox [0 0 612 792] /Rotate 180", "", "1 0 0 1 367.2 158.4 cm",
       "183.6 79.2 l", "6.12 w", "459 396 m"},
      {"rotated -90", "/MediaBox [0 0 612 792] /Rotate -90", "", "1 0 0 1 428.4 475.2 cm",
       "61.2 237.6 l", "7.92 w", "306 594 m"},
      {"rotation not a quarter turn", "/MediaBox [0 0 612 792] /Rotate 45", "",
       "1 0 0 1 61.2 554.4 cm", "183.6 79.2 l", "6.12 w", "153 396 m"},
      {"inherited box and rotation", "", "/MediaBox [0 0 300 400] /Rotate 90", "1 0 0 1 60 40 cm",
       "30 120 l", "4 w", "150 100 m"},
  };
  for (const Case& c : cases) {
    FixturePage page;
    // Replaces the fixture's default attributes, so an empty string leaves the page without a box
    // of its own and it must inherit one from the tree.
    page.attributes = c.page_attributes;
    auto opened = open_pdf(
        annotated(build_pdf({.pages = {page}, .tree_attributes = c.tree_attributes}), marks));
    auto ops = mark_operations(opened.pages[0]);
    // A highlight takes 13 operations and a line of two points 10. The indexes below rely on that:
    // 5 is the cm, 8 the far corner of the path, 16 the line's width and 19 its starting point.
    ASSERT_EQ(ops.size(), 23u) << c.name;
    EXPECT_EQ(ops[5], c.corner) << c.name;
    EXPECT_EQ(ops[8], c.path_corner) << c.name;
    EXPECT_EQ(ops[16], c.line_width) << c.name;
    EXPECT_EQ(ops[19], c.line_start) << c.name;
  }
}

TEST(PdfWriter, MarkedPageWithoutAReadableMediaBoxIsAnError) {
  // No box at all, three numbers instead of four, text among the numbers, a box of no width, and a
  // value that is no array.
  for (const char* attributes : {"", "/MediaBox [0 0 612]", "/MediaBox [0 0 (a) 792]",
                                 "/MediaBox [0 0 0 792]", "/MediaBox 5"}) {
    FixturePage page;
    page.attributes = attributes;
    FixturePage good;
    // The first page is sound and its mark could be painted, but one unreadable page fails the
    // whole call, and the error names that page.
    auto result = annotate_pdf(build_pdf({.pages = {good, page}}), R"([
        {"page": 1, "type": "region", "region": {"x": 0, "y": 0, "width": 1, "height": 1}},
        {"page": 2, "type": "region", "region": {"x": 0, "y": 0, "width": 1, "height": 1}}])"_json,
                               test_options());
    ASSERT_FALSE(result) << attributes;
    EXPECT_EQ(result.error(), "page 2: no readable media box") << attributes;
  }
}

// --- Document information and the file ---------------------------------------------------

TEST(PdfWriter, StampsTheDocumentInformation) {
  struct Case {
    const char* name;
    std::optional<std::string> info;
    std::map<std::string, std::string> expected;
  };
  // Producer and ModDate are replaced in each case. Creator and CreationDate are filled in where
  // absent and kept where present, down to the time zone of the old date. Other entries such as
  // Title stay. An /Info that is no dictionary is treated as absent.
  const Case cases[] = {
      {"none",
       std::nullopt,
       {{"/Producer", "Kest 0.1.2"},
        {"/Creator", "Kest 0.1.2"},
        {"/ModDate", "D:20240305070809Z"},
        {"/CreationDate", "D:20240305070809Z"}}},
      {"not a dictionary",
       "42",
       {{"/Producer", "Kest 0.1.2"},
        {"/Creator", "Kest 0.1.2"},
        {"/ModDate", "D:20240305070809Z"},
        {"/CreationDate", "D:20240305070809Z"}}},
      {"existing",
       "<< /Title (Quarterly report) /Producer (Old Producer) /Creator (Writer) "
       "/CreationDate (D:20010203040506+01'00') /ModDate (D:20020101000000Z) >>",
       {{"/Title", "Quarterly report"},
        {"/Producer", "Kest 0.1.2"},
        {"/Creator", "Writer"},
        {"/ModDate", "D:20240305070809Z"},
        {"/CreationDate", "D:20010203040506+01'00'"}}},
  };
  for (const Case& c : cases) {
    // The list of marks is empty: the stamp does not depend on anything being painted.
    auto opened = open_pdf(annotated(build_pdf({.info = c.info}), Json::array()));
    QPDFObjectHandle info = opened.pdf->getTrailer().getKey("/Info");
    ASSERT_TRUE(info.isDictionary()) << c.name;
    std::map<std::string, std::string> entries;
    for (const std::string& key : info.getKeys()) entries[key] = info.getKey(key).getUTF8Value();
    // Whole maps are compared, so an additional key would fail the test as well as a missing one.
    EXPECT_EQ(entries, c.expected) << c.name;
  }
}

TEST(PdfWriter, WritesACompleteNewFile) {
  const std::string input = build_pdf({});
  const Json marks = R"([{"page": 1, "type": "region",
                          "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json;
  const std::string output = annotated(input, marks);
  // An incremental update would keep the old file as a prefix and add a second end marker; this
  // check and the count below exclude both.
  EXPECT_FALSE(output.starts_with(input)) << "not an update appended to the input";
  std::size_t ends = 0;
  for (auto at = output.find("%%EOF"); at != std::string::npos; at = output.find("%%EOF", at + 1)) {
    ++ends;
  }
  EXPECT_EQ(ends, 1u);
  // Holds because test_options fixes the time and the file identifier.
  EXPECT_EQ(annotated(input, marks), output) << "the same input gives the same bytes";
  EXPECT_NO_THROW(open_pdf(output));
  EXPECT_TRUE(output.starts_with("%PDF-1.7\n"));

  std::string older = input;
  // The replacement is as long as the text it replaces, eight characters, so the offsets in the
  // cross-reference table stay correct.
  older.replace(0, 8, "%PDF-1.3");
  // The version is raised where it is too low; the 1.7 input above keeps its own.
  EXPECT_TRUE(annotated(older, marks).starts_with("%PDF-1.4\n"))
      << "transparency needs at least PDF 1.4";
}

// --- Refused documents --------------------------------------------------------------

TEST(PdfWriter, RefusesEncryptedDocuments) {
  const std::string plain = build_pdf({});
  const Json marks = Json::array();
  // The first pair has an empty user password and opens without asking, the second needs one. Both
  // get the same refusal.
  for (const auto& [user, owner] : {std::pair{"", "owner secret"}, std::pair{"user", "owner"}}) {
    const std::string encrypted = test::encrypt_pdf(plain, user, owner);
    auto result = annotate_pdf(encrypted, marks, test_options());
    ASSERT_FALSE(result) << "user password \"" << user << "\"";
    EXPECT_EQ(result.error(), "the document is encrypted");
  }
  // The owner-password-only document is one that readers open without asking.
  QPDF viewer;
  const std::string owner_only = test::encrypt_pdf(plain, "", "owner secret");
  // Shows that the first case is refused for being encrypted and not because qpdf could not open
  // it.
  EXPECT_NO_THROW(viewer.processMemoryFile("viewer", owner_only.data(), owner_only.size()));
}

TEST(PdfWriter, RefusesDocumentsItCannotRead) {
  const std::string good = build_pdf({});
  // From nothing at all to nearly a document: no bytes, no header, a header alone, a broken object
  // without a cross-reference table, and a good file cut off inside its first object.
  for (const std::string& bytes :
       {std::string(), std::string("hello"), std::string("%PDF-1.7\n"),
        std::string("%PDF-1.7\n1 0 obj\n<< /Type /Catalog\nendobj\n%%EOF\n"), good.substr(0, 40)}) {
    auto result = annotate_pdf(bytes, Json::array(), test_options());
    ASSERT_FALSE(result) << bytes;
    // The reader's own explanation follows the prefix and is left open, since it differs from case
    // to case.
    EXPECT_TRUE(result.error().starts_with("cannot read the document: ")) << result.error();
  }
}

TEST(PdfWriter, RepairsADocumentWhoseCrossReferencesAreWrong) {
  std::string shifted = build_pdf({});
  // A % line is a comment in PDF, so the objects stay valid, but all of them move by its length.
  // The table's offsets and the startxref value then point to the wrong places, and the objects
  // have to be found by scanning.
  shifted.insert(shifted.find("1 0 obj"), "% inserted after the offsets were written\n");
  auto opened = open_pdf(annotated(shifted, R"([{"page": 1, "type": "region",
      "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json));
  ASSERT_EQ(opened.pages.size(), 1u);
  // Four streams, as for an intact document: q, the content, Q and the marks.
  EXPECT_EQ(content_streams(opened.pages[0]).size(), 4u);
}

// --- Seen by a reader ---------------------------------------------------------------

TEST(PdfWriter, ReaderShowsTheHighlightInItsColourWhereItWasMarked) {
  FixturePage upright;
  upright.attributes = "/MediaBox [0 0 200 100]";
  // Without content of its own the page is blank, so a pixel outside the highlight must be white.
  upright.contents = {};
  // Shown as 160 × 200: the crop box (200 × 160) turned a quarter.
  FixturePage turned;
  // Combines what can go wrong together: a box off the origin, a crop inside it and a quarter
  // turn.
  turned.attributes = "/MediaBox [100 100 400 300] /CropBox [150 120 350 280] /Rotate 90";
  turned.contents = {};
  const std::string output = annotated(build_pdf({.pages = {upright, turned}}), R"([
    {"page": 1, "type": "highlight", "color": "#2060C0", "opacity": 1,
     "rects": [{"x": 0.25, "y": 0.5, "width": 0.5, "height": 0.25}]},
    {"page": 2, "type": "highlight", "color": "#2060C0", "opacity": 1,
     "rects": [{"x": 0.25, "y": 0.5, "width": 0.5, "height": 0.25}]}
  ])"_json);
  // Allows a difference of 3 in each channel, because a colour passes through rounded decimals on
  // its way into the file and back to bytes.
  auto near_colour = [](std::array<int, 3> pixel, std::array<int, 3> expected) {
    for (int i = 0; i < 3; ++i) {
      if (std::abs(pixel[i] - expected[i]) > 3) return false;
    }
    return true;
  };
  const std::array<int, 3> mark{0x20, 0x60, 0xC0};
  const std::array<int, 3> paper{255, 255, 255};

  test::Raster first = test::render_page(output, 1, false);
  ASSERT_EQ(first.width, 200);
  ASSERT_EQ(first.height, 100);
  // The highlight covers x 50..150 and y 50..75, counted from the top-left.
  EXPECT_TRUE(near_colour(first.pixel(100, 62), mark));
  // Two samples just inside opposite corners, and four below about 5 pixels outside each edge, pin
  // the rectangle closely. With the vertical axis upside down it would cover y 25 to 50 and these
  // checks would fail.
  EXPECT_TRUE(near_colour(first.pixel(52, 52), mark));
  EXPECT_TRUE(near_colour(first.pixel(147, 72), mark));
  EXPECT_TRUE(near_colour(first.pixel(100, 45), paper));
  EXPECT_TRUE(near_colour(first.pixel(100, 80), paper));
  EXPECT_TRUE(near_colour(first.pixel(45, 62), paper));
  EXPECT_TRUE(near_colour(first.pixel(155, 62), paper));

  // Rendered by its crop box. The media box, 300 by 200 and turned, would come out as 200 by 300
  // and fail the size checks.
  test::Raster second = test::render_page(output, 2, true);
  ASSERT_EQ(second.width, 160);
  ASSERT_EQ(second.height, 200);
  // x 40..120, y 100..150 of the page as shown.
  EXPECT_TRUE(near_colour(second.pixel(80, 125), mark));
  // Again 3 pixels inside two opposite corners, then 5 outside each edge. Leaving out the turn or
  // the crop offset would move the highlight away from these points.
  EXPECT_TRUE(near_colour(second.pixel(43, 103), mark));
  EXPECT_TRUE(near_colour(second.pixel(117, 147), mark));
  EXPECT_TRUE(near_colour(second.pixel(80, 95), paper));
  EXPECT_TRUE(near_colour(second.pixel(80, 155), paper));
  EXPECT_TRUE(near_colour(second.pixel(35, 125), paper));
  EXPECT_TRUE(near_colour(second.pixel(125, 125), paper));
}

}  // namespace
}  // namespace kest
