/*
 * Checks two decisions that build on each other: whether OpenGL runs in software, and which
 * renderer the window should then use. The first is fed a switch value and a folder of device
 * names, the second a yes or no and the user's own choice. Both take everything as arguments, so
 * no graphics hardware or environment variable is involved.
 */
#include "app/software_rendering.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace kest {
namespace {

TEST(SoftwareRendering, FollowsMesasSwitchAndTheRenderNodes) {
  test::TempDir with_gpu;
  std::ofstream(with_gpu / "card0").put('\0');
  std::ofstream(with_gpu / "renderD128").put('\0');
  // Has a card but no render node, which is enough to count as software; ordinary files serve as
  // devices here.
  test::TempDir display_only;
  std::ofstream(display_only / "card0").put('\0');
  const auto missing = with_gpu / "no-such-folder";

  struct Case {
    const char* libgl_always_software;
    std::filesystem::path dri;
    bool software;
  };
  // Unset, empty, "0" and "false" leave the switch off, and any other value tried here turns it on
  // even with a render node present.
  for (const Case& c : {
           Case{nullptr, with_gpu.path(), false},
           Case{"0", with_gpu.path(), false},
           Case{"false", with_gpu.path(), false},
           Case{"", with_gpu.path(), false},
           Case{"1", with_gpu.path(), true},
           Case{"true", with_gpu.path(), true},
           Case{"yes", with_gpu.path(), true},
           Case{nullptr, display_only.path(), true},
           Case{nullptr, missing, true},
       }) {
    EXPECT_EQ(opengl_is_software(c.libgl_always_software, c.dri), c.software)
        << (c.libgl_always_software ? c.libgl_always_software : "(unset)") << " " << c.dri;
  }
}

TEST(SoftwareRendering, DrawsTheWindowWithCairoOnlyOnSoftwareGlAndWhenTheUserChoseNone) {
  struct Case {
    bool software;
    const char* chosen;
    const char* expected;
  };
  for (const Case& c : {
           Case{true, nullptr, "cairo"},
           Case{true, "", "cairo"},
           Case{true, "ngl", nullptr},
           Case{false, nullptr, nullptr},
           Case{false, "cairo", nullptr},
       }) {
    const char* renderer = window_renderer(c.software, c.chosen);
    // A null result means no renderer is imposed; EXPECT_STREQ accepts null on both sides.
    EXPECT_STREQ(renderer, c.expected) << c.software << " " << (c.chosen ? c.chosen : "(unset)");
  }
}

}  // namespace
}  // namespace kest
