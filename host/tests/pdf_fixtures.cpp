// Writing test PDFs from PDF syntax, and reading the writer's output with qpdf and poppler.
#include "pdf_fixtures.h"

#include <cstdio>
#include <cstdlib>  // mkdtemp, system
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kest::test {

// Assembles small PDF files as plain strings, then opens, encrypts, parses or rasterises PDFs so
// that tests can look inside them. An object's number is its position in bodies_ plus one, so the
// order of add and reserve calls fixes the numbers that other objects refer to, and nothing may be
// removed. build_pdf drives the builder from a page description. On the way back, open_pdf yields
// pages, content_streams takes one page's streams, and stream_text or content_operations turns a
// stream into comparable text. render_page takes a separate route through poppler, so placement
// and colour are also judged by a second PDF implementation.
int PdfBuilder::add(std::string body) {
  bodies_.push_back(std::move(body));
  return static_cast<int>(bodies_.size());
}

int PdfBuilder::reserve() { return add(""); }

// Numbers count from 1 and the vector from 0. A number that was not handed out, 0 included, makes
// at() throw std::out_of_range.
void PdfBuilder::set(int number, std::string body) { bodies_.at(number - 1) = std::move(body); }

// /Length counts the data alone; the newline written before endstream is not part of it.
int PdfBuilder::add_stream(const std::string& data, const std::string& dictionary_entries) {
  return add("<< /Length " + std::to_string(data.size()) + " " + dictionary_entries +
             " >>\nstream\n" + data + "\nendstream");
}

std::string PdfBuilder::build(int root, const std::string& trailer_entries) const {
  // The comment line of bytes above 127 tells file-handling tools that the content is binary.
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    // Taken before the object is appended, so the offset points at the first digit of its "N 0
    // obj" line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The count is one more than the bodies because entry 0, the head of the free list, comes first.
  out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // An entry must be exactly 20 bytes, since readers find entry N by multiplication: 10 digits,
    // space, 5 digits, space, n, space, newline. The 21st char is the terminating zero.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " +
         std::to_string(root) + " 0 R " + trailer_entries + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string build_pdf(const FixtureDocument& document) {
  PdfBuilder b;
  // Pages name the tree as /Parent and the tree lists the pages as /Kids, so these two numbers
  // must exist before the bodies can be written. The default document gets 1 catalog, 2 tree, 3
  // stream, 4 page.
  const int catalog = b.reserve();
  const int tree = b.reserve();
  std::string kids;
  for (const FixturePage& page : document.pages) {
    std::vector<int> streams;
    for (const std::string& content : page.contents) streams.push_back(b.add_stream(content));
    std::string contents;
    // With no streams neither branch runs, and the page gets no /Contents key.
    if (streams.size() == 1 && !page.contents_as_array) {
      contents = "/Contents " + std::to_string(streams[0]) + " 0 R";
    } else if (!streams.empty()) {
      contents = "/Contents [";
      for (int s : streams) contents += " " + std::to_string(s) + " 0 R";
      contents += " ]";
    }
    const int number = b.add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R " +
                             page.attributes + " " + contents + " >>");
    kids += " " + std::to_string(number) + " 0 R";
  }
  b.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  b.set(tree, "<< /Type /Pages /Kids [" + kids + " ] /Count " +
                  std::to_string(document.pages.size()) + " " + document.tree_attributes + " >>");
  std::string trailer;
  // The information dictionary has to be added before build runs, and takes the number after the
  // last page.
  if (document.info) trailer = "/Info " + std::to_string(b.add(*document.info)) + " 0 R";
  return b.build(catalog, trailer);
}

std::string encrypt_pdf(const std::string& pdf, const char* user_password,
                        const char* owner_password) {
  QPDF in;
  in.processMemoryFile("fixture", pdf.data(), pdf.size());
  std::string out;
  // The sink appends to `out` by reference, so `out` is filled once write() has run.
  Pl_String sink("encrypted fixture", nullptr, out);
  QPDFWriter writer(in);
  writer.setOutputPipeline(&sink);
  // Opening needs the user password; an empty one lets readers in without asking, though the file
  // is still encrypted.
  writer.setR6EncryptionParameters(user_password, owner_password, true, false, true, false, false,
                                   false, qpdf_r3p_full, true);
  writer.write();
  return out;
}

OpenedPdf open_pdf(const std::string& bytes) {
  // qpdf reads from the caller's buffer without copying it, so the document gets its own copy of
  // the bytes. Held in a shared_ptr, the buffer stays at one address when OpenedPdf is moved or
  // copied.
  OpenedPdf opened{std::make_shared<std::string>(bytes), std::make_shared<QPDF>(), {}};
  opened.pdf->processMemoryFile("output", opened.bytes->data(), opened.bytes->size());
  opened.pages = QPDFPageDocumentHelper(*opened.pdf).getAllPages();
  return opened;
}

std::vector<QPDFObjectHandle> content_streams(QPDFPageObjectHelper& page) {
  // A missing key comes back as a null object, which is neither stream nor array and so gives the
  // empty list.
  QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
  if (contents.isStream()) return {contents};
  if (contents.isArray()) return contents.getArrayAsVector();
  return {};
}

std::string stream_text(QPDFObjectHandle stream) {
  auto data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

namespace {

// In a content stream the operands come before their operator. They gather in operands_ until the
// operator closes the entry, so 10 10 50 50 re becomes one string.
class OperationCollector : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<std::string> operations;

  void handleObject(QPDFObjectHandle object) override {
    if (object.isOperator()) {
      operations.push_back(operands_ + object.getOperatorValue());
      operands_.clear();
    } else {
      operands_ += object.unparse() + " ";
    }
  }
  void handleEOF() override {}

 private:
  std::string operands_;
};

}  // namespace

std::vector<std::string> content_operations(QPDFObjectHandle stream) {
  OperationCollector collector;
  QPDFObjectHandle::parseContentStream(stream, &collector);
  return collector.operations;
}

// Rows run from the top, three bytes to a pixel: in a raster 200 wide, (100, 62) starts at (62 *
// 200 + 100) * 3 = 37500. x must be below width, or the index falls in a later row.
std::array<int, 3> Raster::pixel(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb.at(at), rgb.at(at + 1), rgb.at(at + 2)};
}

Raster render_page(const std::string& pdf, int page_number, bool crop_box) {
  char folder_template[] = "/tmp/kest-render-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path folder = folder_template;
  // The destructor removes the folder on a normal return and on the throws below.
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() { std::filesystem::remove_all(path); }
  } remove_folder{folder};

  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // pdftoppm reads it.
  std::ofstream(folder / "in.pdf", std::ios::binary) << pdf;
  const std::string page = std::to_string(page_number);
  // With -singlefile the output is named out.ppm, without a page number added.
  const std::string command = "pdftoppm -r 72 -singlefile -f " + page + " -l " + page +
                              (crop_box ? " -cropbox " : " ") + (folder / "in.pdf").string() + " " +
                              (folder / "out").string();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("pdftoppm failed");

  std::ifstream ppm(folder / "out.ppm", std::ios::binary);
  std::string magic;
  int max_value = 0;
  Raster raster;
  ppm >> magic >> raster.width >> raster.height >> max_value;
  // One whitespace byte separates the header from the samples. Left unread, it would shift every
  // colour by one byte.
  ppm.get();
  // A missing or empty file leaves magic empty and is caught here too.
  if (magic != "P6" || max_value != 255) throw std::runtime_error("unexpected pdftoppm output");
  raster.rgb.resize(static_cast<std::size_t>(raster.width) * raster.height * 3);
  ppm.read(reinterpret_cast<char*>(raster.rgb.data()),
           static_cast<std::streamsize>(raster.rgb.size()));
  return raster;
}

}  // namespace kest::test
