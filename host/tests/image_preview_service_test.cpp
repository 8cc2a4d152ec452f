// image.previewPng as the page calls it: the preview handed over by descriptor,
// no preview for a picture under the threshold, and refusals for files outside
// the granted scope and for malformed requests.
#include <gtest/gtest.h>

#include "services/image/png_writer.h"
#include "services/image_service.h"
#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::call;
using test::error_of;

// GoogleTest builds a new fixture for each test, so every test starts with its own folder, grants
// and recorded transfers, and nothing granted in one test carries over to another.
class ImagePreviewServiceTest : public ::testing::Test {
 protected:
  // A grey picture of `width` × `height`, written and granted as `name`.
  std::string granted_png(const std::string& name, std::uint32_t width, std::uint32_t height) {
    // Widening `width` first makes the product a size_t, not a 32-bit one. Four bytes per pixel
    // are all set to 128, so averaging a block of whatever size gives 128 again.
    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 128)};
    test::write_text(dir / name, encode_png(picture));
    granted.grant((dir / name).string());
    return (dir / name).string();
  }
  Json args(const std::string& path, Json extra = Json::object()) {
    Json all{{"path", path}, {"maxWidth", 16}, {"maxHeight", 16}, {"output", "preview-1"}};
    // update() overwrites keys that are already there and adds new ones: `{"maxWidth", 0}`
    // replaces the 16, while `minPixels` is absent unless a test passes it.
    all.update(extra);
    return all;
  }

  // The order of these members matters: `granted` and `env` read the folder's path, `env` points
  // at the fakes, and `service` is built from `env`. Destruction runs backwards, so the service
  // goes before what it points to.
  test::TempDir dir;
  GrantedPaths granted{dir.path() / "config"};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, dir.path() / "config"};
  std::unique_ptr<Service> service = make_image_service(env);
};

TEST_F(ImagePreviewServiceTest, HandsOverTheShrunkPictureAsRawRows) {
  // Seven is the smallest whole divisor that fits: 100 / 6 rounds up to 17, over the limit of 16,
  // while 100 / 7 rounds up to 15 and 40 / 7 to 6.
  const auto answer = call(*service, "previewPng", args(granted_png("wide.png", 100, 40)));
  ASSERT_TRUE(answer) << answer.error();
  // Divided by 7 to fit 16 × 16: 15 × 6 blocks, the last of each row narrower.
  EXPECT_EQ(answer.value(), (Json{{"width", 100}, {"height", 40}, {"previewWidth", 15}, {"previewHeight", 6}}));
  ASSERT_TRUE(bulk.page_buffers.contains("preview-1"));
  // Four bytes for each of the 90 pixels, 360 in total, with no header and no padding between
  // rows.
  EXPECT_EQ(bulk.page_buffers["preview-1"], std::string(15 * 6 * 4, '\x80'));
}

TEST_F(ImagePreviewServiceTest, APictureUpToMinPixelsGetsNoPreview) {
  // 100 × 40 is exactly 4000, so this pins the boundary: a picture equal to the threshold gets no
  // preview.
  const auto answer = call(*service, "previewPng", args(granted_png("small.png", 100, 40), {{"minPixels", 4000}}));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value(), (Json{{"width", 100}, {"height", 40}, {"previewWidth", 0}, {"previewHeight", 0}}));
  EXPECT_TRUE(bulk.page_buffers.empty());
}

TEST_F(ImagePreviewServiceTest, RefusesFilesOutsideTheScopeAndMalformedRequests) {
  const std::string good = granted_png("good.png", 10, 10);
  // The file exists, so the refusal comes from the missing grant. Its text is no PNG either, yet
  // the path error is expected: scope is settled before content.
  test::write_text(dir / "secret.png", "not granted");
  test::write_text(dir / "text.png", "not a picture");
  granted.grant((dir / "text.png").string());
  const std::string call_error = "invalid arguments for image.previewPng: ";
  struct Case {
    const char* name;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"a file never granted", args((dir / "secret.png").string()), "forbidden path: " + (dir / "secret.png").string()},
      {"a granted file that is not a PNG", args((dir / "text.png").string()),
       "the file is damaged, or is not a PNG that can be read row by row"},
      {"a zero width", args(good, {{"maxWidth", 0}}), call_error + "maxWidth must be a whole number from 1 to 8192"},
      {"a height past any screen", args(good, {{"maxHeight", 9000}}),
       call_error + "maxHeight must be a whole number from 1 to 8192"},
      {"a fractional width", args(good, {{"maxWidth", 10.5}}), call_error + "maxWidth must be a whole number from 1 to 8192"},
      {"a negative threshold", args(good, {{"minPixels", -1}}), call_error + "minPixels must be a whole number"},
      {"no transfer key", args(good, {{"output", ""}}), call_error + "output must be a non-empty string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(call(*service, "previewPng", c.args)), c.error) << c.name;
  }
  EXPECT_TRUE(bulk.page_buffers.empty());
}

}  // namespace
}  // namespace kest
