// Finds the last /ID array in the end of a PDF without parsing the document:
// the fingerprint must not run a PDF parser in the host's own process.
#include "services/identity/pdf_trailer_id.h"

#include <cctype>

namespace kest {

namespace {

bool is_pdf_whitespace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

void skip_whitespace(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_pdf_whitespace(text[at])) ++at;
}

// A <hex> string at `at`; white space inside is allowed, and an odd final digit
// stands for a digit followed by 0 (as the PDF format says).
std::optional<std::string> read_hex_string(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '<') return std::nullopt;
  ++at;
  std::string hex;
  while (at < text.size() && text[at] != '>') {
    char c = text[at++];
    if (is_pdf_whitespace(c)) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    hex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (at >= text.size()) return std::nullopt;
  ++at;
  if (hex.size() % 2 != 0) hex.push_back('0');
  if (hex.empty()) return std::nullopt;
  return hex;
}

std::optional<PdfTrailerId> id_array_at(std::string_view text, std::size_t at) {
  skip_whitespace(text, at);
  if (at >= text.size() || text[at] != '[') return std::nullopt;
  ++at;
  skip_whitespace(text, at);
  auto permanent = read_hex_string(text, at);
  if (!permanent) return std::nullopt;
  skip_whitespace(text, at);
  auto changing = read_hex_string(text, at);
  if (!changing) return std::nullopt;
  skip_whitespace(text, at);
  if (at >= text.size() || text[at] != ']') return std::nullopt;
  return PdfTrailerId{std::move(*permanent), std::move(*changing)};
}

}  // namespace

std::optional<PdfTrailerId> find_pdf_trailer_id(std::string_view tail) {
  // Incremental updates append trailers, so the last /ID is the document's own.
  std::size_t at = tail.size();
  while (at > 0) {
    at = tail.rfind("/ID", at - 1);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t after = at + 3;
    // "/IDTree" and the like are other names.
    if (after < tail.size() && !is_pdf_whitespace(tail[after]) && tail[after] != '[') continue;
    if (auto id = id_array_at(tail, after)) return id;
  }
  return std::nullopt;
}

}  // namespace kest
