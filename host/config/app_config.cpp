// The values of the built-in configuration record.
#include "config/app_config.h"

extern "C" {
// Defined by the generated window_icon.S from icons/32x32.rgba.
extern const std::uint8_t kest_window_icon_rgba[];
// Marks the address just past the last icon byte, so subtracting the start label gives the icon's
// length in bytes.
extern const std::uint8_t kest_window_icon_rgba_end[];
}

namespace kest {

// Builds one constant record on the first call and returns a reference to it ever after; C++ makes
// that first initialisation thread-safe. The text views point at string literals and the icon span
// at linked-in bytes, so no field owns memory.
const AppConfig& builtin_config() {
  // Designated initialisers must keep the header's field order, and a field left out becomes zero,
  // false or empty without an error. At four bytes a pixel, a 32 by 32 icon takes 4096 bytes.
  static const AppConfig config{
      .product_name = "Kest",
      .version = "0.1.2",
      .identifier = "com.kest.app",
      .description = "Kest — distractionless PDF and image annotation",
      .entry_page = "index.html",
      .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.icns", "icons/icon.ico"},
      .window =
          {
              .label = "main",
              .title = "Kest",
              .page = "index.html",
              .width = 1280,
              .height = 840,
              .min_width = 880,
              .min_height = 560,
              .resizable = true,
              .maximizable = true,
              .minimizable = true,
              .closable = true,
              .fullscreen = false,
              .maximized = false,
              .visible = true,
              .focused = true,
              .title_hidden = true,
              .overlay_title_bar = true,
              .drag_drop_interception = true,
          },
      .window_icon = {.width = 32,
                      .height = 32,
                      .rgba = {kest_window_icon_rgba,
                               static_cast<std::size_t>(kest_window_icon_rgba_end -
                                                        kest_window_icon_rgba)}},
  };
  return config;
}

}  // namespace kest
