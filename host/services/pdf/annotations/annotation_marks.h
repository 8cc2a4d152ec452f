// The marks to write as standard annotations: what is painted, plus what lets
// another reader show, edit and give them back (id, note, times).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "services/pdf/paint_marks.h"

namespace kest {

struct AnnotationMark {
  PaintMark paint;
  std::string id;    // "" when the record has none
  std::string note;  // UTF-8, as the user wrote it
  std::optional<std::string> created;  // PDF date strings; none when the record's time is unreadable
  std::optional<std::string> modified;
};

// The ISO-8601 UTC time the page stores ("2024-03-05T07:08:09.000Z", the
// fraction optional) as a PDF date string ("D:20240305070809Z"); none for
// any other text, so a malformed time is left out rather than written wrong.
std::optional<std::string> pdf_date_from_iso(std::string_view iso);

// Reads the records as read_paint_marks does, with `id`, `note`, `createdAt`
// and `updatedAt` besides; a null or absent one reads as empty. A present one
// that is not text makes the whole list an error naming the mark.
Result<std::vector<AnnotationMark>> read_annotation_marks(const Json& marks);

}  // namespace kest
