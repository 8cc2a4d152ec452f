// Loading, painting and saving a document with qpdf; qpdf's exceptions end here.
#include "services/pdf/pdf_writer.h"

#include <map>
#include <variant>
#include <vector>

#include "services/pdf/annotations/mark_annotations.h"
#include "services/pdf/annotations/own_annotations.h"
#include "services/pdf/document_info.h"
#include "services/pdf/mark_overlay.h"
#include "services/pdf/page_frame_reader.h"
#include "services/pdf/paint_items.h"
#include "services/pdf/qpdf_api.h"

namespace kest {

namespace {

// Turns a PDF held in memory and a JSON list of marks into the bytes of a new PDF, and can also
// list the names of a document's annotations. The marks are parsed first into one of two list
// types, and that type later decides whether they are painted or added as annotations. The
// document is then loaded, stripped of the replaced annotations, marked, stamped and saved, in
// that order, on one QPDF object. Failures inside travel as Result errors, and the entry points
// that open a document turn exceptions into the same form.
constexpr const char* kEncrypted = "the document is encrypted";

std::string cannot_read(const char* detail) {
  return std::string("cannot read the document: ") + detail;
}

Result<void> load(QPDF& pdf, std::string_view bytes) {
  if (bytes.empty()) return fail(cannot_read("the file is empty"));
  pdf.setSuppressWarnings(true);
  try {
    // qpdf reads from this buffer without copying it, so `bytes` must stay alive for as long as
    // `pdf` is used, the final save included.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
  } catch (const QPDFExc& e) {
    // A document with a user password throws here; without one it opens.
    if (e.getErrorCode() == qpdf_e_password) return fail(kEncrypted);
    return fail(cannot_read(e.what()));
  } catch (const std::exception& e) {
    return fail(cannot_read(e.what()));
  }
  // A document that opened without a password gets this far and is refused with the same text as
  // one that needs a password.
  if (pdf.isEncrypted()) return fail(kEncrypted);
  return {};
}

// The items of every page that has any, each page's in the order of the marks.
Result<std::map<std::size_t, std::vector<PaintItem>>> lay_out_marks(
    std::vector<QPDFPageObjectHelper>& pages, const std::vector<PaintMark>& marks) {
  std::map<std::size_t, std::vector<PaintItem>> items_by_page;
  std::map<std::size_t, PageFrame> frames;
  for (std::size_t m = 0; m < marks.size(); ++m) {
    const PaintMark& mark = marks[m];
    // Pages count from 1: in a document of 3 pages, 0 and 4 are skipped and 3 becomes index 2.
    if (mark.page < 1 || mark.page > static_cast<double>(pages.size())) continue;
    // Skipped before the page's frame is read, so a mark without a shape cannot fail on an
    // unreadable page.
    if (std::holds_alternative<std::monostate>(mark.shape)) continue;
    const auto index = static_cast<std::size_t>(mark.page) - 1;
    auto frame = frames.find(index);
    // A page's frame is read once, at the first mark that needs it, and reused for later marks on
    // that page.
    if (frame == frames.end()) {
      auto read = read_page_frame(pages[index]);
      if (!read) return fail("page " + std::to_string(index + 1) + ": " + read.error());
      frame = frames.emplace(index, read.value()).first;
    }
    auto items = lay_out_mark(mark, frame->second);
    // The number counts from 1 through the whole list, skipped marks included, so it matches the
    // caller's list.
    if (!items) return fail("mark " + std::to_string(m + 1) + ": " + items.error());
    // Leaves a page without items out of the map, so that it is not painted at all.
    if (items.value().empty()) continue;
    auto& page_items = items_by_page[index];
    page_items.insert(page_items.end(), items.value().begin(), items.value().end());
  }
  return items_by_page;
}

std::string save(QPDF& pdf, bool static_id) {
  std::string out;
  // The sink appends to `out` by reference, so `out` is declared first and outlives it.
  Pl_String sink("annotated document", nullptr, out);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&sink);
  writer.setStaticID(static_id);
  // Fill and stroke alpha in graphics states came with PDF 1.4.
  writer.setMinimumPDFVersion("1.4");
  writer.write();
  return out;
}

// The marks as the chosen form needs them: painted shapes, or annotations
// that also carry the id, note and times.
using ReadMarks = std::variant<std::vector<PaintMark>, std::vector<AnnotationMark>>;

Result<ReadMarks> read_marks(const Json& marks, MarksForm form) {
  if (form == MarksForm::annotations) {
    auto read = read_annotation_marks(marks);
    if (!read) return fail(read.error());
    return ReadMarks(std::move(read.value()));
  }
  auto read = read_paint_marks(marks);
  if (!read) return fail(read.error());
  return ReadMarks(std::move(read.value()));
}

// Lays out every mark before the first page is painted, so a mark that fails leaves the pages'
// content untouched.
Result<void> mark(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages,
                  const std::vector<PaintMark>& marks) {
  auto items_by_page = lay_out_marks(pages, marks);
  if (!items_by_page) return fail(items_by_page.error());
  MarkOverlay overlay(pdf);
  for (auto& [index, items] : items_by_page.value()) overlay.paint(pages[index], items);
  return {};
}

Result<void> mark(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages,
                  const std::vector<AnnotationMark>& marks) {
  return add_mark_annotations(pdf, pages, marks);
}

Result<std::string> annotate(std::string_view pdf_bytes, const ReadMarks& marks,
                             const PdfWriterOptions& options) {
  QPDF pdf;
  if (auto loaded = load(pdf, pdf_bytes); !loaded) return fail(loaded.error());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  // Runs before the marks are added, so the removal sees only annotations that the document
  // brought with it.
  remove_annotations(pages, options.replaced_annotations);
  // The list's type selects the `mark` overload, so the form needs no second check here.
  auto marked = std::visit([&](const auto& list) { return mark(pdf, pages, list); }, marks);
  if (!marked) return fail(marked.error());
  stamp_document_info(pdf, options.software, options.now);
  return save(pdf, options.static_id);
}

}  // namespace

Result<std::string> read_annotation_names(std::string_view pdf_bytes) {
  try {
    QPDF pdf;
    if (auto loaded = load(pdf, pdf_bytes); !loaded) return fail(loaded.error());
    // Replaces invalid UTF-8 in a name, where the default handler would throw.
    return annotation_names(pdf).dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    return fail(cannot_read(e.what()));
  } catch (...) {
    return fail(cannot_read("unknown failure"));
  }
}

// Leaves the form and the replaced annotations at their defaults: painted marks, nothing removed.
PdfWriterOptions pdf_writer_options(const AppConfig& config) {
  return {.software = std::string(config.product_name) + " " + std::string(config.version),
          .now = std::chrono::system_clock::now(),
          .static_id = false};
}

Result<std::string> annotate_pdf(std::string_view pdf_bytes, const Json& marks,
                                 const PdfWriterOptions& options) {
  // The marks are read before the document is opened, so a malformed mark costs no parsing of the
  // PDF. QPDFExc derives from std::exception and must be caught first to keep its own text.
  try {
    auto read = read_marks(marks, options.form);
    if (!read) return fail(read.error());
    return annotate(pdf_bytes, read.value(), options);
  } catch (const QPDFExc& e) {
    // Damage that qpdf meets only once it reads the objects concerned.
    return fail(cannot_read(e.what()));
  } catch (const std::exception& e) {
    return fail(std::string("cannot write the annotated document: ") + e.what());
  } catch (...) {
    return fail("cannot write the annotated document");
  }
}

}  // namespace kest
