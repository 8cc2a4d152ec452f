// Each class starts from small sound documents and breaks them one way; the
// damage is written as PDF syntax, so each input says what it tests.
#include "tests/hostile_pdfs.h"

#include <cstdio>
#include <functional>
#include <qpdf/Pl_Flate.hh>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

#include "tests/pdf_fixtures.h"

namespace kest::test {

namespace {

using Inputs = std::vector<HostileInput>;

// Other builders edit this document by searching its text, so a change in how it is laid out can
// make replaced() throw in several of them at once.
std::string sound_document() {
  return build_pdf(
      {.pages = {FixturePage{}, FixturePage{.attributes = "/MediaBox [0 0 300 400] /Rotate 90"},
                 FixturePage{.contents = {"BT /F1 12 Tf 72 720 Td (Kest) Tj ET"}}},
       .info = "<< /Title (Hostile) /Author (Kest) >>"});
}

// The same document with object streams, a cross-reference stream and compressed streams.
std::string compressed_document() {
  // processMemoryFile reads from this buffer without copying it, so the string has to outlive the
  // QPDF object.
  const std::string plain = sound_document();
  QPDF pdf;
  pdf.processMemoryFile("plain", plain.data(), plain.size());
  std::string out;
  // The pipeline ends here and appends to `out`; the writer keeps a pointer to it, so both are
  // declared before the writer.
  Pl_String sink("compressed", nullptr, out);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&sink);
  // Generated object streams need a cross-reference stream to index them, which is how the table
  // of the plain document disappears.
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  // A fixed /ID keeps the bytes the same from run to run; the generated one would vary and move
  // what the seeded damage hits.
  writer.setStaticID(true);
  writer.write();
  return out;
}

// The first argument goes on the page and the second on the tree node above it. An empty first
// argument therefore leaves the page to inherit what the tree gives.
std::string one_page(const std::string& page_attributes, const std::string& tree_attributes = "") {
  return build_pdf(
      {.pages = {FixturePage{.attributes = page_attributes}}, .tree_attributes = tree_attributes});
}

// Changes the first occurrence only. A missing `from` throws, because a fixture that no longer
// holds the text would otherwise come back undamaged and test nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("fixture text not found: " + from);
  return text.replace(at, from.size(), to);
}

// Pads with zeros to the width of an offset in a cross-reference entry: 57 becomes "0000000057".
// The fixed width lets one number replace another without moving the bytes behind it.
std::string ten_digits(std::size_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010zu", value);
  return digits;
}

// The leading newline keeps "startxref" from matching, and the + 1 steps over it to the x of the
// keyword, which is the position startxref has to name.
std::size_t xref_offset(const std::string& pdf) { return pdf.rfind("\nxref\n") + 1; }

// The cross-reference table's entries rewritten by `change(offset, index)`.
std::string with_entries(const std::string& pdf,
                         const std::function<std::string(std::size_t, int)>& change) {
  std::string out = pdf;
  const std::size_t table = xref_offset(pdf);
  // Skips entry 0, the head of the free list. The ten bytes after its offset are " 65535 f \n", so
  // `at` lands on the first digit of entry 1.
  std::size_t at = out.find(" 65535 f \n", table) + 10;
  // An entry is 20 bytes: ten digits of offset, a space, five of generation, a space, the letter,
  // a space and a newline. The index is thus the object number.
  for (int index = 1;; ++index, at += 20) {
    // The trailer keyword, or an entry that is not in use at generation 0, ends the walk.
    if (out.compare(at + 10, 9, " 00000 n ") != 0) break;
    // `change` has to return exactly 20 bytes, or the next step of 20 starts in the middle of an
    // entry.
    out.replace(at, 20, change(std::stoul(out.substr(at, 10)), index));
  }
  return out;
}

Inputs truncated() {
  Inputs inputs;
  for (const auto& [label, base] :
       {std::pair{"plain", sound_document()}, std::pair{"compressed", compressed_document()}}) {
    // A set, because a proportional cut and one near the end can fall on the same byte, which
    // would give the same input twice.
    std::set<std::size_t> cuts;
    // Cuts at fortieths-and-one steps of the size: with 4100 bytes they are 0, 100, 200 and so on
    // to 4000. Step 0 gives an empty file, and stopping at 40 of 41 leaves out the whole document.
    for (std::size_t step = 0; step <= 40; ++step) cuts.insert(base.size() * step / 41);
    // The last twelve bytes are taken off one at a time, since the end of the file is where a
    // reader starts. The base has to be at least 12 bytes long, or the subtraction wraps.
    for (std::size_t tail = 1; tail <= 12; ++tail) cuts.insert(base.size() - tail);
    for (std::size_t cut : cuts) {
      inputs.push_back({std::string(label) + " document cut at byte " + std::to_string(cut) +
                            " of " + std::to_string(base.size()),
                        base.substr(0, cut)});
    }
  }
  return inputs;
}

Inputs garbage() {
  // The standard fixes the sequence of mt19937 but not the results of its distributions, so the
  // code takes raw draws with & and %. All inputs below share this generator: adding a draw
  // changes those that follow.
  std::mt19937 random(20240601);
  auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
  };
  Inputs inputs;
  for (std::size_t size : {1, 16, 512, 4096, 65536}) {
    inputs.push_back({std::to_string(size) + " random bytes", noise(size)});
  }
  for (std::size_t size : {16, 512, 4096}) {
    inputs.push_back(
        {"a header and " + std::to_string(size) + " random bytes", "%PDF-1.7\n" + noise(size)});
    // Offset 9 is the first byte after "%PDF-1.7\n", which is nine bytes long, so startxref sends
    // the reader straight into the noise.
    inputs.push_back({"random bytes between a header and a startxref",
                      "%PDF-1.7\n" + noise(size) + "\nstartxref\n9\n%%EOF\n"});
  }
  // Built by count, since a literal would stop at its first zero byte.
  inputs.push_back({"4096 zero bytes", std::string(4096, '\0')});
  inputs.push_back({"4096 0xFF bytes", std::string(4096, '\xFF')});
  inputs.push_back({"a header alone", "%PDF-"});
  inputs.push_back({"a header and an end", "%PDF-1.7\n%%EOF\n"});

  const char* tokens[] = {"obj",    "endobj",    "<<",      ">>",      "[",    "]",
                          "stream", "endstream", "R",       "0",       "1",    "/Type",
                          "/Page",  "/Pages",    "/Kids",   "trailer", "xref", "startxref",
                          "(",      ")",         "/Length", "999",     "%%EOF"};
  for (int soup = 0; soup < 4; ++soup) {
    std::string text = "%PDF-1.7\n";
    // The space after each token keeps neighbours apart, so the reader sees valid tokens in a
    // senseless order and not one long word.
    for (int i = 0; i < 2000; ++i) text += std::string(tokens[random() % std::size(tokens)]) + " ";
    inputs.push_back({"a soup of PDF keywords", text});
  }

  const std::string bases[] = {sound_document(), compressed_document()};
  // Even variants damage the plain document and odd ones the compressed, twelve each.
  for (int variant = 0; variant < 24; ++variant) {
    std::string bytes = bases[variant % 2];
    // Between 1 and 8 writes. Two may hit one position, or a write may store the value already
    // there, so the number in the name is an upper bound.
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) {
      // The right side of an assignment is evaluated first, so the new byte is drawn before its
      // position.
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    }
    inputs.push_back({std::to_string(flips) + " bytes changed in a " +
                          (variant % 2 ? "compressed" : "plain") + " document",
                      bytes});
  }
  return inputs;
}

Inputs cross_reference() {
  const std::string base = sound_document();
  const std::size_t table = xref_offset(base);
  // Includes the offset, so replacing this text swaps the whole number and leaves no old digits
  // behind.
  const std::string tail_start = "startxref\n" + std::to_string(table);
  // The insertions into the table's header and the trailer come after the table's first byte, so
  // startxref and the entry offsets still hold and the inserted value is the damage. In the /Size
  // case the old number becomes the value of a dummy key, /X, which keeps the dictionary well
  // formed.
  Inputs inputs{
      {"no cross-reference table and no startxref", base.substr(0, table) + "%%EOF\n"},
      {"startxref naming a trailer without a table",
       base.substr(0, table) + "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n"},
      {"every entry at offset 0",
       with_entries(base, [](std::size_t, int) { return "0000000000 00000 n \n"; })},
      {"every entry three bytes off",
       with_entries(
           base, [](std::size_t offset, int) { return ten_digits(offset + 3) + " 00000 n \n"; })},
      {"every entry free",
       with_entries(base,
                    [](std::size_t offset, int) { return ten_digits(offset) + " 00000 f \n"; })},
      {"every entry naming the next object's offset",
       with_entries(
           base, [](std::size_t offset, int) { return ten_digits(offset + 40) + " 00000 n \n"; })},
      {"a table claiming 99999999 entries", replaced(base, "\nxref\n0 ", "\nxref\n0 99999999 ")},
      {"a trailer claiming 2147483647 objects", replaced(base, "/Size ", "/Size 2147483647 /X ")},
      {"a table whose /Prev is itself",
       replaced(base, "trailer\n<< ", "trailer\n<< /Prev " + std::to_string(table) + " ")},
      {"a /Prev past the end", replaced(base, "trailer\n<< ", "trailer\n<< /Prev 99999999 ")},
  };
  // Past the end, at the header, negative, 2 to the 64th (one more than an unsigned 64-bit number
  // holds) and not a number at all.
  for (const char* start : {"999999999", "0", "-5", "18446744073709551616", "abc"}) {
    inputs.push_back({std::string("startxref ") + start,
                      replaced(base, tail_start, std::string("startxref\n") + start)});
  }
  // Half the table's offset falls among the objects written before it.
  inputs.push_back({"startxref inside an object",
                    replaced(base, tail_start, "startxref\n" + std::to_string(table / 2))});

  // Two sections whose /Prev name each other.
  std::string first = replaced(base, "trailer\n<< ", "trailer\n<< /Prev 0000000000 ");
  // The second section is appended directly to `first`, so the length of `first` is the offset at
  // which that section starts.
  const std::size_t second = first.size();
  std::string looped =
      first + "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 9 /Root 1 0 R /Prev " +
      std::to_string(table) + " >>\nstartxref\n" + std::to_string(second) + "\n%%EOF\n";
  // The placeholder has ten digits and so has its replacement, so nothing moves and `second` stays
  // right: an offset of 1234 goes in as 0000001234. Before this step the first section's /Prev is
  // 0 and there is no loop.
  looped = replaced(looped, "/Prev 0000000000", "/Prev " + ten_digits(second));
  inputs.push_back({"two sections whose /Prev name each other", looped});

  const std::string streamed = compressed_document();
  // The dictionary of a cross-reference stream is readable text even when its data is compressed,
  // so it can be edited in place. The widths 1 2 1 are those qpdf picks for a file this small; a
  // fixture that outgrows two-byte offsets makes replaced() throw here.
  for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/W [ 1 2 1 ]", "/W [ 9 9 9 ]"},
           {"/W [ 1 2 1 ]", "/W [ 0 0 0 ]"},
           {"/W [ 1 2 1 ]", "/W [ -1 2 1 ]"},
           {"/Type /XRef", "/Type /XRef /Index [ 0 999999999 ]"},
           {"/Type /XRef", "/Type /XRef /Prev 0"},
           {"/Type /XRef", "/Type /XRefX"},
       }) {
    inputs.push_back(
        {std::string("a cross-reference stream with ") + to, replaced(streamed, from, to)});
  }
  return inputs;
}

// A catalog (1) and page tree (2) whose nodes `fill` writes, with one content stream (3).
std::string tree(const std::function<void(PdfBuilder&, int tree, int content)>& fill) {
  PdfBuilder b;
  // The catalog names object 2 before it exists, which works because numbers are handed out in
  // order of creation.
  const int catalog = b.add("<< /Type /Catalog /Pages 2 0 R >>");
  // Reserving gives the root a number that kids can use as their parent; `fill` has to give it a
  // body with set().
  const int root = b.reserve();
  const int content = b.add_stream("0 0 1 rg 10 10 50 50 re f");
  // Objects that `fill` adds are numbered from 4.
  fill(b, root, content);
  return b.build(catalog);
}

// `extra` replaces the default media box, so a caller that adds another key has to repeat the box,
// and an empty string leaves the page to inherit one.
std::string page(int parent, int content, const std::string& extra = "/MediaBox [0 0 612 792]") {
  return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R " + extra + " /Contents " +
         std::to_string(content) + " 0 R >>";
}

// The cases keep a real leaf page beside the damage, so a reader that gives up on the loop still
// has a page it could find.
Inputs page_tree_loop() {
  return {
      {"the root among its own kids", tree([](PdfBuilder& b, int root, int content) {
         // The leaf is object 4, giving /Kids [4 0 R 2 0 R]: a walk meets the page first and then
         // comes back to the root.
         const int leaf = b.add(page(root, content));
         b.set(root, "<< /Type /Pages /Kids [" + std::to_string(leaf) + " 0 R " +
                         std::to_string(root) + " 0 R] /Count 2 >>");
       })},
      {"two nodes each the other's kid", tree([](PdfBuilder& b, int root, int content) {
         // Reserved before the leaf so that the leaf can name it as parent: the middle node is 4
         // and the leaf 5.
         const int middle = b.reserve();
         const int leaf = b.add(page(middle, content));
         b.set(root, "<< /Type /Pages /Kids [" + std::to_string(middle) + " 0 R] /Count 1 >>");
         // The link back to the root stands before the leaf, so a depth-first walk runs 2, 4, 2
         // and enters the loop before it sees the page.
         b.set(middle, "<< /Type /Pages /Parent " + std::to_string(root) + " 0 R /Kids [" +
                           std::to_string(root) + " 0 R " + std::to_string(leaf) +
                           " 0 R] /Count 1 >>");
       })},
      {"one page listed three times", tree([](PdfBuilder& b, int root, int content) {
         // No loop here, but one object reached three times, with a /Count that agrees with the
         // list. A check that rejects any node seen before treats it like a cycle.
         const std::string leaf = std::to_string(b.add(page(root, content))) + " 0 R ";
         b.set(root, "<< /Type /Pages /Kids [" + leaf + leaf + leaf + "] /Count 3 >>");
       })},
      {"a page with the root as its kid", tree([](PdfBuilder& b, int root, int content) {
         // The leaf says it is a /Page yet has /Kids, so a reader that goes by the presence of
         // /Kids, not by /Type, walks back to the root.
         const int leaf = b.add(page(root, content, "/MediaBox [0 0 612 792] /Kids [2 0 R]"));
         b.set(root, "<< /Type /Pages /Kids [" + std::to_string(leaf) + " 0 R] /Count 1 >>");
       })},
      {"the catalog as a kid", tree([](PdfBuilder& b, int root, int content) {
         const int leaf = b.add(page(root, content));
         // Object 1 is the catalog. It has no /Kids, but its /Pages leads to the root again.
         b.set(root, "<< /Type /Pages /Kids [1 0 R " + std::to_string(leaf) + " 0 R] /Count 2 >>");
       })},
      {"a node that is its own parent", tree([](PdfBuilder& b, int root, int content) {
         const int middle = b.reserve();
         const int leaf = b.add(page(middle, content));
         b.set(root, "<< /Type /Pages /Kids [" + std::to_string(middle) + " 0 R] /Count 1 >>");
         // Going down is finite, 2 to 4 to 5. Going up from the leaf reaches 4 and stays there, so
         // a search through parents never arrives at the root.
         b.set(middle, "<< /Type /Pages /Parent " + std::to_string(middle) + " 0 R /Kids [" +
                           std::to_string(leaf) + " 0 R] /Count 1 >>");
       })},
      {"a media box inherited through a loop of parents",
       tree([](PdfBuilder& b, int root, int content) {
         const int middle = b.reserve();
         // The empty `extra` leaves out the media box and no ancestor has one, so looking it up
         // goes 5, 4, 2, 4 and on, while the kids themselves form no loop.
         const int leaf = b.add(page(middle, content, ""));
         b.set(root, "<< /Type /Pages /Parent " + std::to_string(middle) + " 0 R /Kids [" +
                         std::to_string(middle) + " 0 R] /Count 1 >>");
         b.set(middle, "<< /Type /Pages /Parent " + std::to_string(root) + " 0 R /Kids [" +
                           std::to_string(leaf) + " 0 R] /Count 1 >>");
       })},
      {"kids that are not references", tree([](PdfBuilder& b, int root, int content) {
         const int leaf = b.add(page(root, content));
         // /Count 4 includes the null, the number and the string, so it matches the length of the
         // array but not the number of pages.
         b.set(root,
               "<< /Type /Pages /Kids [null 7 (x) " + std::to_string(leaf) + " 0 R] /Count 4 >>");
       })},
      {"a count of 2147483647", one_page("/MediaBox [0 0 612 792]", "/Count 2147483647")},
      {"a count of -1", one_page("/MediaBox [0 0 612 792]", "/Count -1")},
  };
}

Inputs deep_nesting() {
  Inputs inputs;
  for (std::size_t depth : {64, 1000, 10000, 100000}) {
    const std::string n = std::to_string(depth);
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    std::string dictionaries;
    // The innermost /A has no value: depth 2 gives "<</A <</A >>>>", so the deepest dictionary is
    // malformed as well.
    for (std::size_t i = 0; i < depth; ++i) dictionaries += "<</A ";
    for (std::size_t i = 0; i < depth; ++i) dictionaries += ">>";
    std::string mixed;
    // Even levels open a dictionary and odd ones an array, so depth 3 starts "<</A [<</A ".
    for (std::size_t i = 0; i < depth; ++i) mixed += i % 2 ? "[" : "<</A ";
    // Closes in reverse order so that each bracket meets its own kind; for depth 3 this adds
    // ">>]>>". The decrement inside the condition lets an unsigned counter reach 0 without
    // wrapping.
    for (std::size_t i = depth; i-- > 0;) mixed += i % 2 ? "]" : ">>";
    inputs.push_back(
        {n + " arrays deep in a page", one_page("/MediaBox [0 0 612 792] /D " + arrays)});
    inputs.push_back({n + " dictionaries deep in a page",
                      one_page("/MediaBox [0 0 612 792] /D " + dictionaries)});
    inputs.push_back({n + " arrays and dictionaries deep in a page",
                      one_page("/MediaBox [0 0 612 792] /D " + mixed)});
    // With nothing to close the arrays, the end of the page's dictionary and the text behind it
    // are read as if inside them.
    inputs.push_back({n + " unclosed arrays in a page",
                      one_page("/MediaBox [0 0 612 792] /D " + std::string(depth, '['))});
    // The nest takes the place of the fourth number, so code that reads the box has to deal with
    // it and cannot pass over it as an unknown key.
    inputs.push_back(
        {n + " arrays deep in the media box", one_page("/MediaBox [0 0 612 " + arrays + "]")});
    inputs.push_back({n + " arrays deep in the document information",
                      build_pdf({.info = "<< /Title (x) /D " + arrays + " >>"})});
  }
  return inputs;
}

// One page whose content stream's dictionary and data are given as they stand.
std::string page_with_stream(const std::string& dictionary, const std::string& data) {
  PdfBuilder b;
  // The order of the adds fixes the numbers the literals rely on: catalog 1, tree 2, content 3,
  // page 4.
  const int catalog = b.add("<< /Type /Catalog /Pages 2 0 R >>");
  const int root = b.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  // Added as an ordinary object, spelled out in full, so that the caller's /Length goes in even
  // when it is wrong.
  const int content = b.add(dictionary + "\nstream\n" + data + "\nendstream");
  b.add(page(root, content));
  return b.build(catalog);
}

std::string deflated(const std::string& data) {
  std::string out;
  Pl_String sink("deflated", nullptr, out);
  // Passes its output to `sink`, which therefore has to be declared first and outlive it.
  Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
  flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // Without finish() the compressor keeps back its last block and checksum, and `out` would be cut
  // short.
  flate.finish();
  return out;
}

Inputs huge_lengths() {
  const std::string content = "0 0 1 rg 10 10 50 50 re f";
  Inputs inputs;
  // The data is really 25 bytes long. 2147483648 is one more than a signed 32-bit number holds and
  // 9223372036854775807 the largest signed 64-bit one. Object 99 does not exist, and 3 is the
  // stream itself, whose length is needed to read its length.
  for (const char* length :
       {"999999999999", "-1", "2147483648", "9223372036854775807", "99999999999999999999999",
        "1500000000.5", "99 0 R", "3 0 R", "(text)"}) {
    inputs.push_back({std::string("a stream whose /Length is ") + length,
                      page_with_stream(std::string("<< /Length ") + length + " >>", content)});
  }
  // Appended after a finished document, so earlier offsets stay right and the file ends in the
  // middle of a stream.
  inputs.push_back({"a stream without endstream", one_page("/MediaBox [0 0 612 792]") +
                                                      "9 0 obj\n<< /Length 999999 >>\nstream\nxx"});
  // The number is the largest a signed 32-bit integer holds, so adding one to it overflows. The
  // object goes in after the table, which leaves the existing offsets right.
  inputs.push_back(
      {"an object numbered 2147483647",
       replaced(sound_document(), "trailer", "2147483647 65535 obj\n<< >>\nendobj\ntrailer")});
  // The /Length is the true compressed size; what is hostile is the growth to 67108864 spaces,
  // about a thousand times the input.
  inputs.push_back(
      {"a stream that inflates to 64 MiB",
       page_with_stream("<< /Length " +
                            std::to_string(deflated(std::string(64 << 20, ' ')).size()) +
                            " /Filter /FlateDecode >>",
                        deflated(std::string(64 << 20, ' ')))});
  // The data fails at its first two bytes: a zlib header read as a 16-bit number has to be a
  // multiple of 31, and "xx" is 30840, which leaves 26.
  inputs.push_back(
      {"a stream of flate garbage",
       page_with_stream("<< /Length 64 /Filter /FlateDecode >>", std::string(64, 'x'))});
  inputs.push_back({"a stream with a chain of 1000 filters", page_with_stream(
                                                                 "<< /Length 25 /Filter [" +
                                                                     [] {
                                                                       std::string f;
                                                                       for (int i = 0; i < 1000;
                                                                            ++i)
                                                                         f += "/ASCIIHexDecode ";
                                                                       return f;
                                                                     }() +
                                                                     "] >>",
                                                                 content)});
  PdfBuilder b;
  const int catalog = b.add("<< /Type /Catalog /Pages 2 0 R >>");
  const int root = b.add("<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
  // This is object 3, the number the page's resources name. Three bytes of data stand against 3 x
  // 10^18 bytes of pixels; counted in bits, 2.4 x 10^19, the size no longer fits in 64 bits.
  b.add_stream("abc",
               "/Type /XObject /Subtype /Image /Width 1000000000 /Height 1000000000 "
               "/BitsPerComponent 8 /ColorSpace /DeviceRGB");
  // The matrix stretches the unit square an image is drawn in over the whole 612 by 792 page, so
  // rendering the page cannot skip the image as out of view.
  const int drawing = b.add_stream("q 612 0 0 792 0 0 cm /Im Do Q");
  b.add(page(root, drawing, "/MediaBox [0 0 612 792] /Resources << /XObject << /Im 3 0 R >> >>"));
  inputs.push_back({"an image of a billion by a billion pixels", b.build(catalog)});
  return inputs;
}

// Made with real passwords: refused whether or not they open without one.
HostileInput encrypted(const std::string& name, const std::function<void(QPDFWriter&)>& set) {
  const std::string plain = sound_document();
  QPDF pdf;
  pdf.processMemoryFile("plain", plain.data(), plain.size());
  std::string out;
  Pl_String sink("encrypted", nullptr, out);
  QPDFWriter writer(pdf);
  // Output and encryption both have to be set before write(), which produces the whole file in one
  // go.
  writer.setOutputPipeline(&sink);
  set(writer);
  writer.write();
  // Filling in `error` makes this message the one accepted outcome, unlike the inputs that give
  // just a name and bytes.
  return {name, out, "the document is encrypted"};
}

Inputs encrypted_documents() {
  const auto full = qpdf_r3p_full;
  // The hand-made cases at the end of the list start from this unencrypted document and alter its
  // trailer alone. They leave `error` unset, so they are not tied to one message.
  const std::string plain = build_pdf({});
  return {
      encrypted("RC4 40-bit, owner password only",
                [](QPDFWriter& w) {
                  w.setR2EncryptionParametersInsecure("", "owner", true, false, true, false);
                }),
      encrypted("RC4 128-bit, user password",
                [&](QPDFWriter& w) {
                  w.setR3EncryptionParametersInsecure("user", "owner", true, true, true, true, true,
                                                      true, full);
                }),
      encrypted("RC4 128-bit, owner password only",
                [&](QPDFWriter& w) {
                  w.setR3EncryptionParametersInsecure("", "owner", true, false, true, false, false,
                                                      false, full);
                }),
      encrypted("AES-128, owner password only",
                [&](QPDFWriter& w) {
                  // The last argument selects AES; with false the same call would encrypt with
                  // RC4. The one before it encrypts the metadata too.
                  w.setR4EncryptionParametersInsecure("", "owner", true, false, true, false, false,
                                                      false, full, true, true);
                }),
      encrypted("AES-128, user password",
                [&](QPDFWriter& w) {
                  w.setR4EncryptionParametersInsecure("user", "owner", true, true, true, true, true,
                                                      true, full, true, true);
                }),
      encrypted("AES-256, user password",
                [&](QPDFWriter& w) {
                  w.setR6EncryptionParameters("user", "owner", true, true, true, true, true, true,
                                              full, true);
                }),
      encrypted("AES-256, owner password only",
                [&](QPDFWriter& w) {
                  w.setR6EncryptionParameters("", "owner", true, false, true, false, false, false,
                                              full, true);
                }),
      {"an encryption dictionary of an unknown version",
       replaced(plain, "trailer\n<< ",
                "trailer\n<< /Encrypt << /Filter /Standard /V 99 /R 99 /O <00> /U <00> /P -4 >> ")},
      {"an encryption dictionary that is missing",
       replaced(plain, "trailer\n<< ", "trailer\n<< /Encrypt 99 0 R ")},
      {"an encryption entry that is text",
       replaced(plain, "trailer\n<< ", "trailer\n<< /Encrypt (none) ")},
      {"an encryption dictionary with an unknown handler",
       replaced(plain, "trailer\n<< ",
                "trailer\n<< /Encrypt << /Filter /Bogus /V 1 /R 2 /O <00> /U <00> /P -4 >> ")},
  };
}

Inputs zero_pages() {
  // `body` becomes object 1 and the optional extra object 2, which is why the bodies below point
  // /Pages at 2 0 R.
  auto catalog = [](const std::string& body, const std::string& extra_objects = "") {
    PdfBuilder b;
    const int root = b.add(body);
    if (!extra_objects.empty()) b.add(extra_objects);
    return b.build(root);
  };
  // The last two cases edit a document that does have pages and cut the trailer's way to them.
  // They depend on the catalog being object 1; otherwise replaced() throws.
  return {
      {"an empty page tree", build_pdf({.pages = {}})},
      {"a catalog without a page tree", catalog("<< /Type /Catalog >>")},
      {"a page tree that is a number", catalog("<< /Type /Catalog /Pages 7 >>")},
      {"a page tree that is missing", catalog("<< /Type /Catalog /Pages 99 0 R >>")},
      {"a page tree without kids",
       catalog("<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 >>")},
      {"kids that are a dictionary", catalog("<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Kids << /A 1 >> /Count 1 >>")},
      {"a trailer without a catalog", replaced(build_pdf({}), "/Root 1 0 R", "")},
      {"a catalog that is missing", replaced(build_pdf({}), "/Root 1 0 R", "/Root 99 0 R")},
  };
}

Inputs enormous_media_boxes() {
  // 309 nines are nearly 10^309, above the largest double of about 1.8 x 10^308, so parsing gives
  // infinity or a range error.
  const std::string huge(309, '9');
  // 10^400, far beyond a double's range and not just over its edge.
  const std::string enormous = "1" + std::string(400, '0');
  Inputs inputs;
  // The list type is spelled out because literals and built strings are mixed, and deduction would
  // fail.
  for (const std::string& box : std::initializer_list<std::string>{
           "[0 0 99999999999 99999999999]", "[0 0 " + huge + " " + huge + "]",
           "[0 0 " + enormous + " " + enormous + "]",
           "[-99999999999 -99999999999 99999999999 99999999999]",
           "[0 0 99999999999999999999.5 792]", "[0 0 0 0]", "[0 0 -612 -792]", "[0 0 612]",
           "[(a) (b) (c) (d)]", "5", "[0 0 0.000001 0.000001]", "[0 0 612 792 1 2 3]"}) {
    // The name is cut at 60 characters, since some boxes run to hundreds of digits.
    inputs.push_back({"media box " + box.substr(0, 60), one_page("/MediaBox " + box)});
  }
  inputs.push_back({"no media box anywhere", one_page("")});
  inputs.push_back({"an enormous media box inherited from the tree",
                    one_page("", "/MediaBox [0 0 " + huge + " " + huge + "]")});
  // The media box is sound, so the trouble lies in the crop box and in intersecting the two; its
  // height is ordinary and its width overflows.
  inputs.push_back({"an enormous crop box", one_page("/MediaBox [0 0 612 792] /CropBox [-" + huge +
                                                     " 0 " + huge + " 792]")});
  // 99999999999990 is a multiple of 90 and equals a turn of 270, but does not fit in 32 bits. 45
  // is no quarter turn, and PDF numbers have no exponent form, so 1e9 is not a number.
  for (const char* rotate : {"99999999999990", "-90", "45", "1e9"}) {
    inputs.push_back({std::string("/Rotate ") + rotate,
                      one_page(std::string("/MediaBox [0 0 612 792] /Rotate ") + rotate)});
  }
  // The unit multiplies the page's size, so 612 becomes 6.12 x 10^11 points although the box
  // itself is ordinary.
  inputs.push_back(
      {"/UserUnit 1000000000", one_page("/MediaBox [0 0 612 792] /UserUnit 1000000000")});
  return inputs;
}

}  // namespace

std::string hostile_class_name(HostileClass kind) {
  // There is no default case, so a compiler that warns about switches can point out an enumerator
  // added without a name.
  switch (kind) {
    case HostileClass::kTruncated:
      return "truncated";
    case HostileClass::kGarbage:
      return "garbage";
    case HostileClass::kCrossReference:
      return "cross_reference";
    case HostileClass::kPageTreeLoop:
      return "page_tree_loop";
    case HostileClass::kDeepNesting:
      return "deep_nesting";
    case HostileClass::kHugeLengths:
      return "huge_lengths";
    case HostileClass::kEncrypted:
      return "encrypted";
    case HostileClass::kZeroPages:
      return "zero_pages";
    case HostileClass::kEnormousMediaBox:
      return "enormous_media_box";
  }
  return "unknown";
}

// Builds the list anew on each call and hands it over by value; some classes allocate many
// megabytes, so a caller should keep the result and not ask again.
std::vector<HostileInput> hostile_pdfs(HostileClass kind) {
  switch (kind) {
    case HostileClass::kTruncated:
      return truncated();
    case HostileClass::kGarbage:
      return garbage();
    case HostileClass::kCrossReference:
      return cross_reference();
    case HostileClass::kPageTreeLoop:
      return page_tree_loop();
    case HostileClass::kDeepNesting:
      return deep_nesting();
    case HostileClass::kHugeLengths:
      return huge_lengths();
    case HostileClass::kEncrypted:
      return encrypted_documents();
    case HostileClass::kZeroPages:
      return zero_pages();
    case HostileClass::kEnormousMediaBox:
      return enormous_media_boxes();
  }
  // Reached by a value outside the enumerators. An empty list makes a loop over the inputs pass
  // without testing anything.
  return {};
}

}  // namespace kest::test
