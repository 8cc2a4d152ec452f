// The writer of the annotated PDF export: a document and its marks in, a new
// document with the marks painted into its pages out.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "core/result.h"
#include "services/pdf/paint_marks.h"

namespace kest {

// How the marks reach the document: drawn into the pages' content, which every
// reader shows but none can edit, or as standard annotations that other
// readers show, edit and reply to.
enum class MarksForm { painted, annotations };

struct PdfWriterOptions {
  // Written as the producer, and as the creator where the document names none.
  std::string software;
  // The modification date written (and the creation date where there is none).
  std::chrono::system_clock::time_point now;
  // A fixed document ID, so that the same input always gives the same bytes.
  bool static_id = false;
  MarksForm form = MarksForm::painted;
  // The document's own annotations that became marks, as the page's engine
  // names them ("12R"): left out of the copy, whichever form the marks take,
  // so that no reader shows them twice.
  std::vector<std::string> replaced_annotations;
};

// The application's identification ("Kest 0.1.2") at the current time.
PdfWriterOptions pdf_writer_options(const AppConfig& config);

// Paints `marks` (the annotation records of the document, in list order) into
// a copy of the document and returns the whole new file. Every page of a mark
// gets one new content stream above its existing content; marks on page
// numbers outside the document are skipped. With `options.form` annotations,
// the marks become standard annotations instead (services/pdf/annotations/)
// and the page content is left as it is. The document information names
// `options.software` and `options.now`. Fails with an error text, never an
// exception, when the document is encrypted (it has an encryption dictionary,
// even one that opens without a password) or cannot be read, when a mark is
// malformed or a marked page has no readable media box, or when writing fails.
//
// Blocking and CPU-bound, and it parses whatever document the user opened:
// the pdf service runs it in a process of its own (kest-pdf-writer, see
// services/pdf_child_process.h), never in the host.
Result<std::string> annotate_pdf(std::string_view pdf_bytes, const Json& marks,
                                 const PdfWriterOptions& options);

// {engine id: /NM} of the document's annotations (see annotations/own_annotations.h),
// as JSON text. Fails as annotate_pdf does for a document it cannot read. Runs in
// the writer's process for the same reason.
Result<std::string> read_annotation_names(std::string_view pdf_bytes);

}  // namespace kest
