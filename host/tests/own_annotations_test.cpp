// The document's own annotations: their /NM read by the engine's ids, and those
// that became marks left out of either exported copy.
#include "services/pdf/annotations/own_annotations.h"

#include <gtest/gtest.h>

#include <chrono>

#include "pdf_fixtures.h"
#include "services/pdf/pdf_writer.h"

namespace kest {
namespace {

using test::open_pdf;

// A page holding: a highlight named in a literal string with its pop-up, a
// square named in UTF-16 (hex), a note without a name, and a direct link.
struct ReviewedPdf {
  // The finished file; the numbers below are the object numbers its annotations have in it.
  std::string bytes;
  int highlight;
  int popup;
  int square;
  int note;
};

// Numbers are reserved before the bodies are written because the objects refer to each other: the
// pop-up names the highlight as its parent, and the highlight names the pop-up.
ReviewedPdf reviewed_pdf() {
  test::PdfBuilder b;
  const int root = b.reserve();
  const int tree = b.reserve();
  const int page = b.reserve();
  const int highlight = b.reserve();
  const int popup = b.add("<< /Type /Annot /Subtype /Popup /Rect [0 0 50 50] /Parent " +
                          std::to_string(highlight) + " 0 R >>");
  // The file holds `\)`, an escaped parenthesis, so the name reads back as "paren ) inside".
  b.set(highlight,
        "<< /Type /Annot /Subtype /Highlight /Rect [10 10 90 20] /QuadPoints [10 20 90 20 10 10 "
        "90 10] /NM (paren \\) inside) /Popup " + std::to_string(popup) + " 0 R >>");
  // "Résumé" in UTF-16BE behind its byte-order mark.
  const int square = b.add(
      "<< /Type /Annot /Subtype /Square /Rect [20 20 60 60] /NM <FEFF005200E900730075006D00E9> >>");
  const int note = b.add("<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] >>");
  // Four annotations are listed by reference and the link is written straight into the array. The
  // link therefore has no object number, and no engine id can name it.
  b.set(page, "<< /Type /Page /Parent " + std::to_string(tree) +
                  " 0 R /MediaBox [0 0 200 100] /Annots [" + std::to_string(highlight) + " 0 R " +
                  std::to_string(popup) + " 0 R " + std::to_string(square) + " 0 R " +
                  std::to_string(note) +
                  " 0 R << /Type /Annot /Subtype /Link /Rect [0 0 1 1] /NM (direct) >>] >>");
  b.set(root, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  b.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  return {b.build(root), highlight, popup, square, note};
}

// Generation 0 is left out of an id: object 12 is "12R", and only another generation is added, as
// in "12R3".
std::string id(int object) { return std::to_string(object) + "R"; }

TEST(OwnAnnotations, EngineIdsNameObjectsAsTheEngineWritesThem) {
  struct Case {
    const char* id;
    std::optional<QPDFObjGen> object;
  };
  // "12R0" is refused because generation 0 is written bare, so each object has one spelling.
  // Object 0 is no usable object in a PDF, and signs, spaces and prefixes are refused too.
  for (const Case& c : {Case{"12R", QPDFObjGen(12, 0)}, Case{"12R3", QPDFObjGen(12, 3)},
                        Case{"12R0", std::nullopt}, Case{"0R", std::nullopt},
                        Case{"R", std::nullopt}, Case{"12", std::nullopt},
                        Case{"-1R", std::nullopt}, Case{"12R 3", std::nullopt},
                        Case{"pdfjs_internal_id_4R", std::nullopt}}) {
    EXPECT_EQ(object_of_engine_id(c.id), c.object) << c.id;
  }
}

TEST(OwnAnnotations, NamesAreReadByEngineIdInEveryFormAndInObjectStreams) {
  const ReviewedPdf pdf = reviewed_pdf();
  auto names = read_annotation_names(pdf.bytes);
  ASSERT_TRUE(names.ok()) << names.error();
  // Two entries are expected from five annotations: the pop-up and the note have no /NM, and the
  // directly written link has a name but no id to list it under.
  EXPECT_EQ(Json::parse(names.value()),
            Json({{id(pdf.highlight), "paren ) inside"}, {id(pdf.square), "Résumé"}}));

  // The same document with its objects packed into compressed object streams.
  auto opened = open_pdf(pdf.bytes);
  std::string packed;
  // The sink writes into `packed` by reference, so the string has to outlive the writer; it is
  // filled once write() has run.
  Pl_String sink("packed", nullptr, packed);
  QPDFWriter writer(*opened.pdf);
  writer.setOutputPipeline(&sink);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  // Guards the test itself: were /NM readable in the raw bytes, the read below would not prove
  // that compressed objects are reached.
  ASSERT_EQ(packed.find("/NM"), std::string::npos) << "the names are compressed";
  auto packed_names = read_annotation_names(packed);
  ASSERT_TRUE(packed_names.ok()) << packed_names.error();
  // qpdf numbers objects anew when it writes, so the ids of the first file don't hold here. Each
  // returned id is looked up in the packed file instead, and its /NM compared with the reported
  // name.
  auto reopened = open_pdf(packed);
  std::map<std::string, std::string> found;
  const Json packed_json = Json::parse(packed_names.value());
  for (auto& [engine_id, name] : packed_json.items()) {
    QPDFObjectHandle annot = reopened.pdf->getObject(*object_of_engine_id(engine_id));
    EXPECT_EQ(annot.getKey("/NM").getUTF8Value(), name.get<std::string>()) << engine_id;
    found[name.get<std::string>()] = engine_id;
  }
  // `found` is keyed by name, so this asks for two different names and not merely two ids.
  EXPECT_EQ(found.size(), 2u);

  EXPECT_FALSE(read_annotation_names("not a pdf").ok());
}

TEST(OwnAnnotations, AnnotationsThatBecameMarksLeaveEitherCopyWithTheirPopups) {
  const ReviewedPdf pdf = reviewed_pdf();
  const Json marks = R"([{"id": "0f8e2d4c-1b3a-4c5d-8e7f-9a0b1c2d3e4f", "page": 1,
      "type": "region", "region": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}}])"_json;
  // The painted form draws marks into the page's content and the other adds annotations, but what
  // was replaced must be gone from both.
  for (MarksForm form : {MarksForm::painted, MarksForm::annotations}) {
    PdfWriterOptions options{.software = "Kest 0.1.2",
                             .now = std::chrono::system_clock::time_point{},
                             .static_id = true,
                             .form = form,
                             // Ids that name nothing, or no annotation, are passed over.
                             .replaced_annotations = {id(pdf.highlight), id(pdf.square), "999R",
                                                      "7R2"}};
    // The pop-up's id is not in the list; it has to go because the highlight that refers to it
    // goes.
    auto written = annotate_pdf(pdf.bytes, marks, options);
    ASSERT_TRUE(written.ok()) << written.error();
    auto opened = open_pdf(written.value());
    std::vector<std::string> kept;
    for (auto& annot : opened.pages[0].getObjectHandle().getKey("/Annots").getArrayAsVector()) {
      kept.push_back(annot.getKey("/Subtype").getName());
    }
    const bool as_annotations = form == MarksForm::annotations;
    // The array's order is kept, and a new annotation comes last. The original square stood before
    // the link, so a /Square after /Link is the one written for the mark.
    EXPECT_EQ(kept, as_annotations
                        ? (std::vector<std::string>{"/Text", "/Link", "/Square"})
                        : (std::vector<std::string>{"/Text", "/Link"}))
        << "the note and the link stay; the mark's own square is added as an annotation";
  }
}

}  // namespace
}  // namespace kest
