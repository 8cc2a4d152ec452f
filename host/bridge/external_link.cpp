// Links leave the web view only by the user's hand.
#include "bridge/external_link.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kest {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The parameter's name as a mail program reads it: percent-decoded, in lower case.
std::string decoded_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Decodes only when two hex digits follow: "%61" becomes 6 * 16 + 1 = 97, the letter a.
    // Otherwise the percent sign is kept and the scan moves on by one character.
    if (name[i] == '%' && i + 2 < name.size()) {
      const int high = hex_digit(name[i + 1]);
      const int low = hex_digit(name[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += name[i];
  }
  // Lowering comes after decoding so that escaped capitals are covered too: "%41" gives "A", then
  // "a".
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool asks_for_attachment(std::string_view mailto) {
  const auto query = mailto.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view rest = mailto.substr(query + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // The name is decoded after the split, so an escaped "&" or "=" does not act as a separator.
    // Without "=", find gives npos and substr takes the whole pair, so a bare "attach" counts as
    // well.
    const std::string name = decoded_name(pair.substr(0, pair.find('=')));
    if (name == "attach" || name == "attachment") return true;
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return false;
}

}  // namespace

// Prefixes are compared exactly, in lower case; a URI that matches none of them, an empty one
// included, is refused.
bool may_open_externally(std::string_view uri, bool user_gesture) {
  if (!user_gesture) return false;
  if (uri.starts_with("https://") || uri.starts_with("http://")) return true;
  if (uri.starts_with("mailto:")) return !asks_for_attachment(uri);
  return false;
}

}  // namespace kest
