// Adding mark content streams and their graphics states to pages.
#include "services/pdf/mark_overlay.h"

#include <set>

namespace kest {

// Paints marks by adding content streams to a page and registering the alpha states they select in
// its resources. The save and restore streams are created once here and reused by reference on
// each painted page that has content. The states_ cache does the same for alpha dictionaries, so
// one object serves all pages, while the names pointing to it are chosen per page.
MarkOverlay::MarkOverlay(QPDF& pdf)
    : pdf_(pdf),
      save_stream_(pdf.newStream("q\n")),
      // The leading line end keeps `Q` apart from a last token that ends its stream.
      restore_stream_(pdf.newStream("\nQ\n")) {}

void MarkOverlay::paint(QPDFPageObjectHelper& page, const std::vector<PaintItem>& items) {
  // Must come before mark_content, which looks up every item's state in this map and throws if one
  // is missing.
  auto names = add_graphics_states(page, items);
  QPDFObjectHandle marks = pdf_.newStream(mark_content(items, names));
  if (page.getPageContents().empty()) {
    page.getObjectHandle().replaceKey("/Contents", marks);
    return;
  }
  // The flag puts the stream first when true and last when false. The resulting order is q, page
  // content, Q, marks; swapping the last two calls would paint the marks inside the saved state.
  page.addPageContents(save_stream_, true);
  page.addPageContents(restore_stream_, false);
  page.addPageContents(marks, false);
}

std::map<AlphaState, std::string> MarkOverlay::add_graphics_states(
    QPDFPageObjectHelper& page, const std::vector<PaintItem>& items) {
  QPDFObjectHandle resources = page.getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", resources);
  }
  QPDFObjectHandle existing = resources.getKey("/ExtGState");
  // The sub-dictionary may be shared even when the resources are the page's own, so new entries go
  // into a copy.
  QPDFObjectHandle states =
      existing.isDictionary() ? existing.shallowCopy() : QPDFObjectHandle::newDictionary();
  resources.replaceKey("/ExtGState", states);

  std::set<std::string> taken = resources.getResourceNames();
  int suffix = 1;
  std::map<AlphaState, std::string> names;
  for (const PaintItem& item : items) {
    AlphaState state = alpha_state_of(item);
    if (names.contains(state)) continue;
    // The call also moves suffix forward, so the search for the next name doesn't restart at 1.
    // Recording the name in taken keeps a second state from getting it as well.
    std::string name = resources.getUniqueResourceName("/KestGS", suffix, &taken);
    taken.insert(name);
    states.replaceKey(name, graphics_state(state));
    names.emplace(std::move(state), std::move(name));
  }
  return names;
}

QPDFObjectHandle MarkOverlay::graphics_state(const AlphaState& state) {
  auto found = states_.find(state);
  if (found != states_.end()) return found->second;
  QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
  dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  dictionary.replaceKey(state.stroking ? "/CA" : "/ca", QPDFObjectHandle::newReal(state.alpha));
  QPDFObjectHandle object = pdf_.makeIndirectObject(dictionary);
  states_.emplace(state, object);
  return object;
}

}  // namespace kest
