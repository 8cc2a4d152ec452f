// Reading annotation records into marks to paint, refusing malformed ones by name.
#include "services/pdf/paint_marks.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kest {

namespace {

// Thrown only inside this file; read_paint_marks turns it into an error text.
struct MalformedMark : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Validates annotation records and converts them to PaintMark values, one reader per field. Each
// reader throws MalformedMark with the path of the offending field, and read_paint_marks catches
// it and adds the mark's position. Geometry readers return std::monostate when their field is
// absent, so such a mark is kept but paints nothing.
constexpr double kDefaultAlpha = 0.5;

// Returns a pointer into the record, valid only while that record lives and is unchanged. JSON
// null gives nullptr like a missing key, so callers test once for both.
const Json* field(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// Accepts nullptr so that callers can pass the result of field directly; a missing coordinate then
// gets the same message as one of the wrong type, such as "rects[1].x must be a number".
double finite_number(const Json* value, const std::string& what) {
  if (value == nullptr || !value->is_number()) throw MalformedMark(what + " must be a number");
  double number = value->get<double>();
  if (!std::isfinite(number)) throw MalformedMark(what + " must be a finite number");
  return number;
}

NormPoint read_point(const Json& value, const std::string& what) {
  if (!value.is_object()) throw MalformedMark(what + " must be a point");
  // Braced initialisers run left to right, so when both coordinates are bad the error names x.
  return {finite_number(field(value, "x"), what + ".x"),
          finite_number(field(value, "y"), what + ".y")};
}

NormRect read_rect(const Json& value, const std::string& what) {
  if (!value.is_object()) throw MalformedMark(what + " must be a rectangle");
  return {finite_number(field(value, "x"), what + ".x"),
          finite_number(field(value, "y"), what + ".y"),
          finite_number(field(value, "width"), what + ".width"),
          finite_number(field(value, "height"), what + ".height")};
}

MarkShape read_highlight(const Json& mark) {
  const Json* rects = field(mark, "rects");
  // Absent rects give std::monostate, whereas an empty list gives a HighlightShape with no
  // rectangles. Neither paints anything.
  if (rects == nullptr) return std::monostate{};
  if (!rects->is_array()) throw MalformedMark("rects must be a list");
  HighlightShape shape;
  for (std::size_t i = 0; i < rects->size(); ++i) {
    shape.rects.push_back(read_rect((*rects)[i], "rects[" + std::to_string(i) + "]"));
  }
  return shape;
}

MarkShape read_stroke(const Json& mark) {
  const Json* stroke = field(mark, "stroke");
  if (stroke == nullptr) return std::monostate{};
  if (!stroke->is_object()) throw MalformedMark("stroke must be an object");
  const Json* points = field(*stroke, "points");
  // A missing stroke is tolerated, but a stroke that is present must have a points list, though
  // that list may be empty.
  if (points == nullptr || !points->is_array()) throw MalformedMark("stroke.points must be a list");
  StrokeShape shape{.points = {}, .width = finite_number(field(*stroke, "width"), "stroke.width")};
  for (std::size_t i = 0; i < points->size(); ++i) {
    shape.points.push_back(read_point((*points)[i], "stroke.points[" + std::to_string(i) + "]"));
  }
  return shape;
}

MarkShape read_region(const Json& mark) {
  const Json* region = field(mark, "region");
  if (region == nullptr) return std::monostate{};
  return RegionShape{read_rect(*region, "region")};
}

double read_page(const Json& mark) {
  const Json* page = field(mark, "page");
  if (page == nullptr || !page->is_number()) throw MalformedMark("page must be a whole number");
  double number = page->get<double>();
  // Tests the value and not the JSON number type, so 3.0 passes and 2.5 fails. Zero, negative and
  // very large pages pass too; keeping a double avoids a narrowing conversion that could overflow.
  if (!std::isfinite(number) || std::trunc(number) != number) {
    throw MalformedMark("page must be a whole number");
  }
  return number;
}

RgbColor read_color(const Json& mark) {
  const Json* color = field(mark, "color");
  if (color == nullptr) return parse_hex_color("");
  // Only a value that isn't text is an error. Text that isn't a valid colour goes on to
  // parse_hex_color, which substitutes yellow.
  if (!color->is_string()) throw MalformedMark("color must be text");
  return parse_hex_color(color->get_ref<const std::string&>());
}

double read_alpha(const Json& mark) {
  const Json* opacity = field(mark, "opacity");
  if (opacity == nullptr) return kDefaultAlpha;
  double alpha = finite_number(opacity, "opacity");
  if (alpha < 0 || alpha > 1) throw MalformedMark("opacity must lie between 0 and 1");
  return alpha;
}

// The type decides which geometry field is read, so a malformed region on a "highlight" goes
// unnoticed. An unknown type isn't an error and yields a mark that paints nothing.
MarkShape read_shape(const Json& mark) {
  const Json* type = field(mark, "type");
  if (type == nullptr || !type->is_string()) throw MalformedMark("type must be text");
  const auto& kind = type->get_ref<const std::string&>();
  if (kind == "highlight") return read_highlight(mark);
  if (kind == "draw") return read_stroke(mark);
  if (kind == "region") return read_region(mark);
  return std::monostate{};
}

PaintMark read_mark(const Json& mark) {
  if (!mark.is_object()) throw MalformedMark("must be an object");
  // Fields are read in this order and the first bad one throws, so a mark with a bad page and a
  // bad opacity is reported for its page.
  return {.page = read_page(mark),
          .color = read_color(mark),
          .alpha = read_alpha(mark),
          .shape = read_shape(mark)};
}

}  // namespace

Result<std::vector<PaintMark>> read_paint_marks(const Json& marks) {
  if (!marks.is_array()) return fail("marks must be a list");
  std::vector<PaintMark> result;
  result.reserve(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    try {
      result.push_back(read_mark(marks[i]));
    } catch (const MalformedMark& e) {
      // Marks are counted from 1 in the message while list indexes inside it start at 0: "mark 2:
      // rects[0].width must be a number" means the second mark's first rectangle. Marks already
      // read are discarded.
      return fail("mark " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return result;
}

}  // namespace kest
