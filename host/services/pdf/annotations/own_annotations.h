// The document's own annotations as the page's PDF engine names them ("12R", or
// "12R3" for generation 3): their /NM read off the interface thread, and those
// that became marks taken out of an exported copy.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "services/pdf/qpdf_api.h"

namespace kest {

// The object an engine id names; none for any other text.
std::optional<QPDFObjGen> object_of_engine_id(std::string_view id);

// {engine id: /NM as UTF-8} for every annotation of every page that is an
// indirect object with a text /NM. Annotations are read from the pages' /Annots
// alone, compressed object streams included, so no byte pattern is guessed at.
Json annotation_names(QPDF& pdf);

// Takes the annotations named by `ids` out of their pages' /Annots, with the
// pop-ups whose /Parent they are: the marks made of them are written instead.
// A page is given an array of its own only when it loses one, so an /Annots
// shared with other pages is left as they see it. Ids that name nothing are ignored.
void remove_annotations(std::vector<QPDFPageObjectHelper>& pages, const std::vector<std::string>& ids);

}  // namespace kest
