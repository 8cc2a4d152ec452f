// The rules of ui/viewer/find/foldText.ts over UTF-8 and code points; kept in step with it.
#include "services/text_extraction/text_folding.h"

#include <glib.h>

#include <unordered_map>

namespace kest {

namespace {

constexpr gunichar kSoftHyphen = 0xAD;

bool is_whitespace(gunichar c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000 || c == 0xfeff;
}

bool is_hyphen(gunichar c) { return c == 0x2d || c == 0x2010; }

bool is_dropped(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
      return true;
    default:
      return false;
  }
}

std::string normalized(const std::string& text) {
  gchar* nfkd = g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFKD);
  std::string out = nfkd != nullptr ? nfkd : "";
  g_free(nfkd);
  return out;
}

// A non-ASCII character's folded form, as UTF-8; a page repeats few distinct ones, and the
// folding runs in one thread of the extractor's process.
const std::string& fold_char(gunichar c) {
  static std::unordered_map<gunichar, std::string> folded;
  auto found = folded.find(c);
  if (found != folded.end()) return found->second;
  char utf8[6];
  std::string one(utf8, static_cast<std::size_t>(g_unichar_to_utf8(c, utf8)));
  // Compatibility forms may decompose to capitals ("𝐀" is "A"), so case goes after them.
  std::string decomposed = normalized(one);
  gchar* lower = g_utf8_strdown(decomposed.data(), static_cast<gssize>(decomposed.size()));
  std::string again = normalized(lower != nullptr ? lower : "");
  g_free(lower);
  std::string kept;
  for (const char* p = again.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar part = g_utf8_get_char(p);
    if (!is_dropped(part)) kept.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return folded.emplace(c, std::move(kept)).first->second;
}

class Folder {
 public:
  void character(gunichar c) {
    if (c < 0x80) {
      if (is_whitespace(c)) return space();
      const char ascii = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      return emit(std::string_view(&ascii, 1), c);
    }
    if (is_whitespace(c)) return space();
    if (c == kSoftHyphen) {
      soft_hyphen_last_ = true;
      return;
    }
    // A compatibility form may bring spaces of its own ("¨" is a space and a diaeresis).
    const std::string& folded = fold_char(c);
    for (const char* p = folded.c_str(); *p != '\0';) {
      const char* next = g_utf8_next_char(p);
      const gunichar part = g_utf8_get_char(p);
      if (is_whitespace(part) || g_unichar_isspace(part)) {
        space();
      } else {
        emit(std::string_view(p, static_cast<std::size_t>(next - p)), part);
      }
      p = next;
    }
  }

  void line_end() {
    if (soft_hyphen_last_) {
      // "hyphen\u00AD" + line end + "ation": nothing was emitted for the soft hyphen.
      space_pending_ = false;
    } else if (is_hyphen(last_) && before_last_ != 0) {
      if (g_unichar_isalpha(before_last_)) {
        // "hyphen-" + line end + "ation" reads "hyphenation", or "well-known" split at its hyphen.
        text_.resize(text_.size() - last_bytes_);
        text_.append(kLineEndHyphen);
        last_ = kSoftHyphen;
        space_pending_ = false;
      } else if (g_unichar_type(before_last_) == G_UNICODE_DECIMAL_NUMBER) {
        // "1990-" + line end + "2000" keeps its dash but no space.
        space_pending_ = false;
      } else {
        space_pending_ = true;
      }
    } else {
      space_pending_ = true;
    }
    soft_hyphen_last_ = false;
  }

  std::string take() { return std::move(text_); }

 private:
  void space() {
    space_pending_ = true;
    soft_hyphen_last_ = false;
  }

  void emit(std::string_view units, gunichar c) {
    if (space_pending_ && !text_.empty()) {
      text_.push_back(' ');
      before_last_ = last_;
      last_ = ' ';
      last_bytes_ = 1;
    }
    space_pending_ = false;
    soft_hyphen_last_ = false;
    text_.append(units);
    before_last_ = last_;
    last_ = c;
    last_bytes_ = units.size();
  }

  std::string text_;
  bool space_pending_ = false;
  // A soft hyphen is invisible inside a line; at a line end it joins the word like a hyphen.
  bool soft_hyphen_last_ = false;
  // The last two characters emitted, and the bytes of the last.
  gunichar last_ = 0;
  gunichar before_last_ = 0;
  std::size_t last_bytes_ = 0;
};

}  // namespace

std::string fold_page_text(std::string_view text) {
  Folder folder;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '\n') {
      folder.line_end();
      ++p;
      continue;
    }
    if (byte < 0x80) {
      folder.character(byte);
      ++p;
      continue;
    }
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      ++p;  // not UTF-8: the byte carries no character
      continue;
    }
    folder.character(c);
    p = g_utf8_next_char(p);
  }
  return folder.take();
}

}  // namespace kest
