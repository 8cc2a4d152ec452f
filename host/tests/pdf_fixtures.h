// Small PDFs written for the PDF writer's tests, and ways to look inside its output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/pdf/qpdf_api.h"

namespace kest::test {

// Numbered objects written out as a PDF file with a correct cross-reference table.
class PdfBuilder {
 public:
  // Adds an object (its body, e.g. "<< /Type /Catalog >>") and returns its number.
  int add(std::string body);
  // Reserves a number for an object whose body refers to objects added later.
  int reserve();
  void set(int number, std::string body);
  // Adds a stream object holding `data` as it stands (no filter).
  int add_stream(const std::string& data, const std::string& dictionary_entries = "");
  // `trailer_entries` follow /Root and /Size, e.g. "/Info 5 0 R".
  std::string build(int root, const std::string& trailer_entries = "") const;

 private:
  std::vector<std::string> bodies_;
};

struct FixturePage {
  std::string attributes = "/MediaBox [0 0 612 792]";
  // One content stream each; none gives a page without /Contents.
  std::vector<std::string> contents = {"0 0 1 rg 10 10 50 50 re f"};
  // A one-stream page as an array of one stream.
  bool contents_as_array = false;
};

struct FixtureDocument {
  std::vector<FixturePage> pages = {FixturePage{}};
  // Entries of the page tree's root, which its pages inherit (/MediaBox, /Rotate, …).
  std::string tree_attributes;
  // The body of the document information dictionary, if the document has one.
  std::optional<std::string> info;
};

std::string build_pdf(const FixtureDocument& document);

// Re-written by qpdf with AES-256 encryption under the given passwords.
std::string encrypt_pdf(const std::string& pdf, const char* user_password,
                        const char* owner_password);

// A PDF opened with qpdf; the bytes are kept alive as long as the document.
struct OpenedPdf {
  std::shared_ptr<std::string> bytes;
  std::shared_ptr<QPDF> pdf;
  std::vector<QPDFPageObjectHelper> pages;
};
OpenedPdf open_pdf(const std::string& bytes);

// The page's /Contents as a list of streams (a single stream gives a list of one).
std::vector<QPDFObjectHandle> content_streams(QPDFPageObjectHelper& page);
// A stream's decoded data.
std::string stream_text(QPDFObjectHandle stream);
// A content stream's operations, one per entry as "operands operator" with
// single spaces, as a reader tokenises them.
std::vector<std::string> content_operations(QPDFObjectHandle stream);

// A page rendered by poppler's pdftoppm at 72 dpi (one pixel per point).
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  std::array<int, 3> pixel(int x, int y) const;
};
// Renders the crop box when `crop_box`, else the media box.
Raster render_page(const std::string& pdf, int page_number, bool crop_box);

}  // namespace kest::test
