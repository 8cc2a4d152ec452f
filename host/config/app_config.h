// The built-in configuration record: identity, the main window and its icon.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kest {

// Plain aggregates that describe the application, its main window and its icon, nested into one
// record that callers read by const reference. Their views and span own nothing, so whatever fills
// them must outlive them.
struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view page;
  int width;
  int height;
  int min_width;
  int min_height;
  bool resizable;
  bool maximizable;
  bool minimizable;
  bool closable;
  bool fullscreen;
  bool maximized;
  bool visible;
  bool focused;
  bool title_hidden;
  bool overlay_title_bar;
  bool drag_drop_interception;
};

struct WindowIcon {
  int width;
  int height;
  std::span<const std::uint8_t> rgba;  // 8-bit RGBA, row by row
};

struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::string_view entry_page;
  // The size is fixed: a sixth path fails to compile, while a missing one leaves an empty view.
  std::array<std::string_view, 5> bundle_icons;
  WindowConfig window;
  WindowIcon window_icon;
};

const AppConfig& builtin_config();

}  // namespace kest
