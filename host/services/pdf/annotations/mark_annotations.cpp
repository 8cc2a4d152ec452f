// Building annotation dictionaries and their appearance streams with qpdf.
#include "services/pdf/annotations/mark_annotations.h"

#include <map>
#include <set>

#include "services/pdf/annotations/annotation_layout.h"
#include "services/pdf/page_frame_reader.h"

namespace kest {

namespace {

// Annotation flag Print: the annotation is printed as it is shown.
constexpr int kPrintFlag = 4;

QPDFObjectHandle number(double value) { return QPDFObjectHandle::newReal(value, 4, true); }

QPDFObjectHandle numbers(const std::vector<double>& values) {
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  for (double v : values) array.appendItem(number(v));
  return array;
}

QPDFObjectHandle box(const UserBox& b) { return numbers({b.left, b.bottom, b.right, b.top}); }

QPDFObjectHandle appearance(QPDF& pdf, const LaidOutAnnotation& a) {
  QPDFObjectHandle alpha = QPDFObjectHandle::newDictionary();
  alpha.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  alpha.replaceKey("/CA", number(a.alpha));
  alpha.replaceKey("/ca", number(a.alpha));
  QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
  states.replaceKey("/A0", alpha);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/ExtGState", states);

  QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, a.appearance);
  QPDFObjectHandle dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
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
  if (a.border_width > 0) {
    QPDFObjectHandle border = QPDFObjectHandle::newDictionary();
    border.replaceKey("/W", number(a.border_width));
    border.replaceKey("/S", QPDFObjectHandle::newName("/S"));
    annot.replaceKey("/BS", border);
  }
  annot.replaceKey("/AP", appearance(pdf, a));
  return pdf.makeIndirectObject(annot);
}

// The annotations of a page that a mark being written supersedes: those named
// by the mark's id (a file exported before, opened again and its annotations
// taken in as marks), with the pop-ups that belong to them.
std::set<QPDFObjGen> superseded(QPDFObjectHandle annots, const std::set<std::string>& ids) {
  std::set<QPDFObjGen> gone;
  if (ids.empty() || !annots.isArray()) return gone;
  // Annotations are indirect objects; a direct one has no number to be named by.
  for (QPDFObjectHandle annot : annots.getArrayAsVector()) {
    if (!annot.isDictionary() || !annot.isIndirect()) continue;
    QPDFObjectHandle name = annot.getKey("/NM");
    if (name.isString() && ids.contains(name.getUTF8Value())) gone.insert(annot.getObjGen());
  }
  if (gone.empty()) return gone;
  for (QPDFObjectHandle annot : annots.getArrayAsVector()) {
    QPDFObjectHandle parent = annot.isDictionary() ? annot.getKey("/Parent") : QPDFObjectHandle::newNull();
    if (annot.isIndirect() && parent.isIndirect() && gone.contains(parent.getObjGen())) {
      gone.insert(annot.getObjGen());
    }
  }
  return gone;
}

// A new array in the page itself: an /Annots array shared with other pages
// (or held indirectly) is left as the other pages see it. Nothing is written
// for a page that neither gains nor loses an annotation.
void update_annotations(QPDFObjectHandle page, const std::vector<QPDFObjectHandle>& added,
                        const std::set<std::string>& ids) {
  QPDFObjectHandle existing = page.getKey("/Annots");
  const std::set<QPDFObjGen> gone = superseded(existing, ids);
  if (added.empty() && gone.empty()) return;
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  if (existing.isArray()) {
    for (QPDFObjectHandle annot : existing.getArrayAsVector()) {
      if (!gone.contains(annot.getObjGen())) annots.appendItem(annot);
    }
  }
  for (const auto& a : added) annots.appendItem(a);
  page.replaceKey("/Annots", annots);
}

}  // namespace

Result<void> add_mark_annotations(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages,
                                  const std::vector<AnnotationMark>& marks) {
  std::map<std::size_t, PageFrame> frames;
  std::map<std::size_t, std::vector<QPDFObjectHandle>> added;
  for (std::size_t m = 0; m < marks.size(); ++m) {
    const AnnotationMark& mark = marks[m];
    if (mark.paint.page < 1 || mark.paint.page > static_cast<double>(pages.size())) continue;
    if (std::holds_alternative<std::monostate>(mark.paint.shape)) continue;
    const auto index = static_cast<std::size_t>(mark.paint.page) - 1;
    auto frame = frames.find(index);
    if (frame == frames.end()) {
      auto read = read_page_frame(pages[index]);
      if (!read) return fail("page " + std::to_string(index + 1) + ": " + read.error());
      frame = frames.emplace(index, read.value()).first;
    }
    auto laid_out = lay_out_annotation(mark.paint, frame->second);
    if (!laid_out) return fail("mark " + std::to_string(m + 1) + ": " + laid_out.error());
    if (!laid_out.value()) continue;
    QPDFObjectHandle page = pages[index].getObjectHandle();
    added[index].push_back(annotation(pdf, page, mark, *laid_out.value()));
  }
  std::set<std::string> ids;
  for (const AnnotationMark& mark : marks) {
    if (!mark.id.empty()) ids.insert(mark.id);
  }
  for (std::size_t index = 0; index < pages.size(); ++index) {
    auto page_added = added.find(index);
    update_annotations(pages[index].getObjectHandle(),
                       page_added == added.end() ? std::vector<QPDFObjectHandle>{}
                                                 : page_added->second,
                       ids);
  }
  return {};
}

}  // namespace kest
