// Building annotation dictionaries and their appearance streams with qpdf.
#include "services/pdf/annotations/mark_annotations.h"

#include <map>

#include "services/pdf/annotations/annotation_layout.h"
#include "services/pdf/page_frame_reader.h"

namespace kest {

namespace {

// Annotation flag Print: the annotation is printed as it is shown.
constexpr int kPrintFlag = 4;

// At most four decimals with trailing zeros trimmed, so 0.5 is written as 0.5 and not 0.5000.
QPDFObjectHandle number(double value) { return QPDFObjectHandle::newReal(value, 4, true); }

QPDFObjectHandle numbers(const std::vector<double>& values) {
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  for (double v : values) array.appendItem(number(v));
  return array;
}

QPDFObjectHandle box(const UserBox& b) { return numbers({b.left, b.bottom, b.right, b.top}); }

// Wraps the laid-out content in a form XObject and returns the /AP dictionary with it as the
// normal appearance. /CA acts on strokes (drawings, squares) and /ca on fills (highlights), so
// setting both serves each kind of mark.
QPDFObjectHandle appearance(QPDF& pdf, const LaidOutAnnotation& a) {
  QPDFObjectHandle alpha = QPDFObjectHandle::newDictionary();
  alpha.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  alpha.replaceKey("/CA", number(a.alpha));
  alpha.replaceKey("/ca", number(a.alpha));
  QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
  // The content selects its alpha with "/A0 gs", so this key must stay the same as kAlphaState in
  // the layout code.
  states.replaceKey("/A0", alpha);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/ExtGState", states);

  QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, a.appearance);
  // The handle shares the stream's own dictionary, so the keys set on it below end up in the
  // stream.
  QPDFObjectHandle dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  // The same box as the annotation's /Rect: a reader fits /BBox into /Rect, and with equal boxes
  // and no /Matrix nothing is moved or scaled, so the content can use page coordinates.
  dict.replaceKey("/BBox", box(a.rect));
  dict.replaceKey("/Resources", resources);
  QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
  ap.replaceKey("/N", form);
  return ap;
}

QPDFObjectHandle annotation(QPDF& pdf, QPDFObjectHandle page, const AnnotationMark& mark,
                            const LaidOutAnnotation& a) {
  QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
  annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annot.replaceKey("/Subtype", QPDFObjectHandle::newName(a.subtype));
  annot.replaceKey("/Rect", box(a.rect));
  annot.replaceKey("/P", page);
  annot.replaceKey("/F", QPDFObjectHandle::newInteger(kPrintFlag));
  annot.replaceKey("/C", numbers({a.color.red, a.color.green, a.color.blue}));
  annot.replaceKey("/CA", number(a.alpha));
  // Text strings: qpdf picks PDFDocEncoding or UTF-16BE with a byte-order mark
  // and escapes what the string syntax needs, whatever the note holds.
  if (!mark.note.empty()) annot.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(mark.note));
  if (!mark.id.empty()) annot.replaceKey("/NM", QPDFObjectHandle::newUnicodeString(mark.id));
  // The dates come from pdf_date_from_iso and hold only ASCII, so a plain string is enough.
  if (mark.modified) annot.replaceKey("/M", QPDFObjectHandle::newString(*mark.modified));
  if (mark.created) {
    annot.replaceKey("/CreationDate", QPDFObjectHandle::newString(*mark.created));
  }
  if (!a.quad_points.empty()) annot.replaceKey("/QuadPoints", numbers(a.quad_points));
  if (!a.ink_list.empty()) {
    QPDFObjectHandle paths = QPDFObjectHandle::newArray();
    for (const auto& path : a.ink_list) paths.appendItem(numbers(path));
    annot.replaceKey("/InkList", paths);
  }
  // Highlights have width 0 and get no /BS.
  if (a.border_width > 0) {
    QPDFObjectHandle border = QPDFObjectHandle::newDictionary();
    border.replaceKey("/W", number(a.border_width));
    border.replaceKey("/S", QPDFObjectHandle::newName("/S"));
    annot.replaceKey("/BS", border);
  }
  annot.replaceKey("/AP", appearance(pdf, a));
  // Made indirect so that the page's /Annots holds a reference to it.
  return pdf.makeIndirectObject(annot);
}

// A new array in the page itself: an /Annots array shared with other pages
// (or held indirectly) is left as the other pages see it.
void append_annotations(QPDFObjectHandle page, const std::vector<QPDFObjectHandle>& added) {
  // Existing entries are copied first and the new ones follow, so new marks are drawn above the
  // old annotations. A missing /Annots, or one that is not an array, counts as empty.
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  QPDFObjectHandle existing = page.getKey("/Annots");
  if (existing.isArray()) {
    for (int i = 0; i < existing.getArrayNItems(); ++i) annots.appendItem(existing.getArrayItem(i));
  }
  for (const auto& a : added) annots.appendItem(a);
  page.replaceKey("/Annots", annots);
}

}  // namespace

// Works in two passes: every mark is laid out and its annotation collected by page, then each
// page's /Annots is replaced once. A mark that fails therefore returns before any page has been
// changed, though annotation objects made for earlier marks are already in `pdf`.
Result<void> add_mark_annotations(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages,
                                  const std::vector<AnnotationMark>& marks) {
  std::map<std::size_t, PageFrame> frames;
  std::map<std::size_t, std::vector<QPDFObjectHandle>> added;
  for (std::size_t m = 0; m < marks.size(); ++m) {
    const AnnotationMark& mark = marks[m];
    // Marks count pages from 1, and one outside the document is skipped without an error. The test
    // must precede the conversion to an index, where page 0 would have no valid value.
    if (mark.paint.page < 1 || mark.paint.page > static_cast<double>(pages.size())) continue;
    // Skipped before the frame is read, so a mark without a shape cannot fail on a page whose
    // frame is unreadable.
    if (std::holds_alternative<std::monostate>(mark.paint.shape)) continue;
    const auto index = static_cast<std::size_t>(mark.paint.page) - 1;
    // Each page's frame is read once and reused for its other marks.
    auto frame = frames.find(index);
    if (frame == frames.end()) {
      auto read = read_page_frame(pages[index]);
      if (!read) return fail("page " + std::to_string(index + 1) + ": " + read.error());
      frame = frames.emplace(index, read.value()).first;
    }
    auto laid_out = lay_out_annotation(mark.paint, frame->second);
    if (!laid_out) return fail("mark " + std::to_string(m + 1) + ": " + laid_out.error());
    // A highlight without lines or a drawing without points adds no entry to `added`, so a page
    // with only such marks keeps its /Annots untouched.
    if (!laid_out.value()) continue;
    QPDFObjectHandle page = pages[index].getObjectHandle();
    // Annotations keep the order of `marks` within a page, so a later mark lies above an earlier
    // one.
    added[index].push_back(annotation(pdf, page, mark, *laid_out.value()));
  }
  for (auto& [index, annotations] : added) {
    append_annotations(pages[index].getObjectHandle(), annotations);
  }
  return {};
}

}  // namespace kest
