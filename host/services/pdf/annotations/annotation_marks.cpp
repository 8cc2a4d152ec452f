// Reading annotation records with the fields that only annotations carry.
#include "services/pdf/annotations/annotation_marks.h"

#include <cctype>

namespace kest {

namespace {

// The length test comes first, so a text that is too short gives false and is never read past its
// end.
bool digits(std::string_view text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// An absent key and a null both give "", so only a present value of another type is an error.
Result<std::string> optional_text(const Json& mark, const char* key) {
  auto it = mark.find(key);
  if (it == mark.end() || it->is_null()) return std::string();
  if (!it->is_string()) return fail(std::string(key) + " must be text");
  return it->get<std::string>();
}

}  // namespace

// The first test proves four characters and the second at least 20, so every fixed position after
// them can be read directly.
std::optional<std::string> pdf_date_from_iso(std::string_view iso) {
  // YYYY-MM-DDTHH:MM:SS, then an optional fraction, then Z.
  if (!digits(iso, 0, 4) || iso.size() < 20 || iso[4] != '-' || !digits(iso, 5, 2) ||
      iso[7] != '-' || !digits(iso, 8, 2) || iso[10] != 'T' || !digits(iso, 11, 2) ||
      iso[13] != ':' || !digits(iso, 14, 2) || iso[16] != ':' || !digits(iso, 17, 2)) {
    return std::nullopt;
  }
  // Position 19 follows the seconds and exists because the length is at least 20.
  std::size_t end = 19;
  if (iso[end] == '.') {
    ++end;
    const std::size_t fraction = end;
    while (end < iso.size() && std::isdigit(static_cast<unsigned char>(iso[end]))) ++end;
    // A point needs at least one digit after it: "07:08:09.Z" is refused.
    if (end == fraction) return std::nullopt;
  }
  // The Z must be the last character, so an offset such as "+01:00" gives no date. The length is
  // compared first because a fraction without a Z leaves `end` at the size of the text.
  if (end + 1 != iso.size() || iso[end] != 'Z') return std::nullopt;
  std::string date = "D:";
  // These positions skip the separators, and the fraction is dropped.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) date += iso[i];
  return date + "Z";
}

Result<std::vector<AnnotationMark>> read_annotation_marks(const Json& marks) {
  auto painted = read_paint_marks(marks);
  if (!painted) return fail(painted.error());
  std::vector<AnnotationMark> result;
  result.reserve(painted.value().size());
  // Record i is paired with painted mark i, so this relies on read_paint_marks keeping one entry
  // per record, in order.
  for (std::size_t i = 0; i < painted.value().size(); ++i) {
    AnnotationMark mark{.paint = painted.value()[i], .id = {}, .note = {}, .created = {},
                        .modified = {}};
    const std::string name = "mark " + std::to_string(i + 1) + ": ";
    auto id = optional_text(marks[i], "id");
    auto note = optional_text(marks[i], "note");
    auto created = optional_text(marks[i], "createdAt");
    auto updated = optional_text(marks[i], "updatedAt");
    // All four are checked before any value is taken out below.
    for (const auto* field : {&id, &note, &created, &updated}) {
      if (!*field) return fail(name + field->error());
    }
    mark.id = std::move(id.value());
    mark.note = std::move(note.value());
    mark.created = pdf_date_from_iso(created.value());
    mark.modified = pdf_date_from_iso(updated.value());
    result.push_back(std::move(mark));
  }
  return result;
}

}  // namespace kest
