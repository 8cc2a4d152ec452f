// Reading the names of a document's annotations and removing those that became marks.
#include "services/pdf/annotations/own_annotations.h"

#include <charconv>

namespace kest {

namespace {

// Converts between the engine's text names for annotations and qpdf object ids, and uses them to
// list /NM texts and to drop chosen annotations. engine_id writes the form that
// object_of_engine_id reads, so a key from annotation_names can be handed back to
// remove_annotations. Both page walks pass over direct annotations, which have no object number to
// be named by. The number parser here must consume its whole text, so "12x" gives none rather than
// 12.
std::optional<int> whole_number(std::string_view digits) {
  int value = 0;
  if (digits.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

std::string engine_id(QPDFObjGen object) {
  std::string id = std::to_string(object.getObj()) + "R";
  if (object.getGen() != 0) id += std::to_string(object.getGen());
  return id;
}

}  // namespace

// Splits at the first "R": "12R3" gives object 12 generation 3, while "12R" leaves nothing after
// the letter and so means generation 0. Object number 0 is refused.
std::optional<QPDFObjGen> object_of_engine_id(std::string_view id) {
  const auto r = id.find('R');
  if (r == std::string_view::npos) return std::nullopt;
  auto number = whole_number(id.substr(0, r));
  const std::string_view gen_text = id.substr(r + 1);
  auto generation = gen_text.empty() ? std::optional<int>(0) : whole_number(gen_text);
  // "12R0" is not how the engine writes generation 0.
  if (!number || *number == 0 || !generation || gen_text == "0") return std::nullopt;
  return QPDFObjGen(*number, *generation);
}

Json annotation_names(QPDF& pdf) {
  Json names = Json::object();
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annot : annots.getArrayAsVector()) {
      if (!annot.isIndirect() || !annot.isDictionary()) continue;
      QPDFObjectHandle name = annot.getKey("/NM");
      // An annotation listed on two pages yields the same key twice, so it ends up as one entry.
      if (name.isString()) names[engine_id(annot.getObjGen())] = name.getUTF8Value();
    }
  }
  return names;
}

void remove_annotations(std::vector<QPDFPageObjectHelper>& pages,
                        const std::vector<std::string>& ids) {
  std::set<QPDFObjGen> gone;
  for (const std::string& id : ids) {
    if (auto object = object_of_engine_id(id)) gone.insert(*object);
  }
  if (gone.empty()) return;
  for (QPDFPageObjectHelper& helper : pages) {
    QPDFObjectHandle page = helper.getObjectHandle();
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    const std::vector<QPDFObjectHandle> all = annots.getArrayAsVector();
    auto removed = [&](QPDFObjectHandle annot) {
      if (!annot.isIndirect()) return false;
      if (gone.contains(annot.getObjGen())) return true;
      // A pop-up is an entry of its own in /Annots, so with "12R" in the ids, an entry whose
      // /Parent is object 12 goes too instead of staying behind without its annotation.
      QPDFObjectHandle parent = annot.isDictionary() ? annot.getKey("/Parent") : QPDFObjectHandle::newNull();
      return parent.isIndirect() && gone.contains(parent.getObjGen());
    };
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    bool changed = false;
    for (QPDFObjectHandle annot : all) {
      if (removed(annot)) changed = true;
      else kept.appendItem(annot);
    }
    // If every entry went, the page keeps an empty array.
    if (changed) page.replaceKey("/Annots", kept);
  }
}

}  // namespace kest
