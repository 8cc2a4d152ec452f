// Writing marks as PDF content operators, one per line.
#include "services/pdf/mark_content.h"

#include <type_traits>

#include "services/pdf/pdf_number.h"

namespace kest {

namespace {

class ContentWriter {
 public:
  explicit ContentWriter(std::string& out) : out_(out) {}

  // Writes the numbers, each followed by a space, then the operator and a line end.
  template <typename... Numbers>
  void op(std::string_view name, Numbers... numbers) {
    ((out_ += pdf_number(numbers), out_ += ' '), ...);
    out_ += name;
    out_ += '\n';
  }

  void raw(std::string_view line) {
    out_ += line;
    out_ += '\n';
  }

  void select_state(const std::string& name) {
    out_ += name;
    out_ += " gs\n";
  }

  // Moves the origin to the corner so the path is the same for every rectangle.
  void rectangle_path(const UserRect& r) {
    op("cm", 1, 0, 0, 1, r.x, r.y);
    op("m", 0, 0);
    op("l", 0, r.height);
    op("l", r.width, r.height);
    op("l", r.width, 0);
    op("h");
  }

 private:
  std::string& out_;
};

void write_item(ContentWriter& w, const FilledRect& item) {
  w.op("rg", item.color.red, item.color.green, item.color.blue);
  w.op("w", 0);
  w.raw("[] 0 d");
  w.rectangle_path(item.rect);
  w.op("f");
}

void write_item(ContentWriter& w, const StrokedLine& item) {
  w.op("RG", item.color.red, item.color.green, item.color.blue);
  w.op("w", item.width);
  w.raw("[] 0 d");
  w.op("J", 1);
  w.op("m", item.from.x, item.from.y);
  w.op("l", item.to.x, item.to.y);
  w.op("S");
}

constexpr double kRegionLineWidth = 2.0;

void write_item(ContentWriter& w, const OutlinedRect& item) {
  w.op("RG", item.color.red, item.color.green, item.color.blue);
  w.op("w", kRegionLineWidth);
  w.raw("[] 0 d");
  w.rectangle_path(item.rect);
  w.op("S");
}

}  // namespace

AlphaState alpha_state_of(const PaintItem& item) {
  return std::visit(
      [](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, FilledRect>) return AlphaState{false, pdf_number(i.alpha)};
        if constexpr (std::is_same_v<T, StrokedLine>) return AlphaState{true, pdf_number(i.alpha)};
        // Regions are painted fully opaque whatever the mark's opacity.
        if constexpr (std::is_same_v<T, OutlinedRect>) return AlphaState{false, "1"};
      },
      item);
}

std::string mark_content(const std::vector<PaintItem>& items,
                         const std::map<AlphaState, std::string>& names) {
  std::string out;
  ContentWriter w(out);
  for (const PaintItem& item : items) {
    w.op("q");
    w.select_state(names.at(alpha_state_of(item)));
    std::visit([&](const auto& i) { write_item(w, i); }, item);
    w.op("Q");
  }
  return out;
}

}  // namespace kest
