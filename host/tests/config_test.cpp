// The built-in configuration record and the page permissions.
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "config/permissions.h"

namespace kest {
namespace {

// Pins what is built into the host: the identity, window and icon that builtin_config() returns,
// and the service and operation pairs that page_may_call lets a page use. The tests ask these
// functions directly, with no fixture or running service.
TEST(AppConfig, IdentityAndWindow) {
  const AppConfig& c = builtin_config();
  EXPECT_EQ(c.product_name, "Kest");
  EXPECT_EQ(c.version, "0.1.2");
  EXPECT_EQ(c.identifier, "com.kest.app");
  EXPECT_EQ(c.description, "Kest — distractionless PDF and image annotation");
  EXPECT_EQ(c.entry_page, "index.html");
  EXPECT_EQ(c.bundle_icons[0], "icons/32x32.png");
  EXPECT_EQ(c.bundle_icons[4], "icons/icon.ico");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.width, 1280);
  EXPECT_EQ(c.window.height, 840);
  EXPECT_EQ(c.window.min_width, 880);
  EXPECT_EQ(c.window.min_height, 560);
  EXPECT_TRUE(c.window.resizable && c.window.visible && c.window.focused);
  EXPECT_FALSE(c.window.fullscreen || c.window.maximized);
}

TEST(AppConfig, WindowIconIs32x32Rgba) {
  const auto& icon = builtin_config().window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // 32 × 32 pixels at 4 bytes each make 4096. A wrong size stops the test before the bytes are
  // read as pixels.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  bool any_opaque = false, any_clear = false;
  // Starting at byte 3 and stepping by 4 visits just the alpha bytes: 3, 7, 11, up to 4095. Values
  // between 0 and 255 count for neither flag.
  for (std::size_t i = 3; i < icon.rgba.size(); i += 4) {
    any_opaque |= icon.rgba[i] == 255;
    any_clear |= icon.rgba[i] == 0;
  }
  EXPECT_TRUE(any_opaque && any_clear) << "the icon should be a shape on a clear ground";
}

TEST(Permissions, OnlyListedOperations) {
  struct Case {
    const char* service;
    const char* op;
    bool allowed;
  };
  // The refused rows cover an unlisted operation of a listed service, an unlisted service, empty
  // names and a difference in case alone: "FS" fails where "fs" passes.
  for (const Case& c : {Case{"dialog", "open", true}, Case{"dialog", "save", true},
                        Case{"dialog", "message", true}, Case{"fs", "read", true},
                        Case{"fs", "write", true}, Case{"sql", "load", true},
                        Case{"sql", "close", true}, Case{"identity", "fingerprint", true},
                        Case{"identity", "exists", true}, Case{"fs", "remove", false},
                        Case{"shell", "exec", false}, Case{"", "", false},
                        Case{"FS", "read", false}, Case{"textIndex", "search", true},
                        Case{"textIndex", "close", false}}) {
    EXPECT_EQ(page_may_call(c.service, c.op), c.allowed) << c.service << "." << c.op;
  }
}

}  // namespace
}  // namespace kest
