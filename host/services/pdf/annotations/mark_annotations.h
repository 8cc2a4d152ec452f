// Adding marks to a document as standard PDF annotations, which other readers
// show, select, edit and reply to.
#pragma once

#include <vector>

#include "core/result.h"
#include "services/pdf/annotations/annotation_marks.h"
#include "services/pdf/qpdf_api.h"

namespace kest {

// Adds one annotation per mark that has geometry (/Highlight, /Ink or /Square
// with its appearance stream, colour, opacity, note as /Contents, id as /NM and
// its dates) to the /Annots of its page, after the page's own annotations and
// in the order of the marks. Marks on page numbers outside the document are
// skipped; page content is left as it is. Fails, naming the page or the mark,
// when a marked page has no readable media box or a geometry overflows.
Result<void> add_mark_annotations(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages,
                                  const std::vector<AnnotationMark>& marks);

}  // namespace kest
