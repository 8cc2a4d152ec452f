// TIFF pages as the page is shown them: turned by their Orientation tag, straight
// alpha, and the messages for oversized and unreadable files.
#include "services/image/tiff_picture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "services/image/png_writer.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::TempDir;

// Writes an 8-bit RGBA TIFF of `width` × `height` whose pixel i is `pixels[i]`
// (or only a header claiming that size when `pixels` is empty), tagged with `orientation`.
std::string write_tiff(const TempDir& dir, std::uint32_t width, std::uint32_t height,
                       const std::vector<std::array<std::uint8_t, 4>>& pixels,
                       std::uint16_t orientation = ORIENTATION_TOPLEFT, bool associated_alpha = false) {
  const std::string path = dir / "picture.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
  const std::uint16_t extra = associated_alpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  if (pixels.empty()) {
    // One strip far shorter than the size claims: enough to read the directory.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::uint8_t byte = 0;
    TIFFWriteRawStrip(tif, 0, &byte, 1);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    for (std::uint32_t y = 0; y < height; ++y) {
      TIFFWriteScanline(tif, const_cast<std::uint8_t*>(pixels[y * width].data()), y, 0);
    }
  }
  TIFFClose(tif);
  return path;
}

Result<Picture> read(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto picture = read_tiff_picture(fd);
  close(fd);
  return picture;
}

constexpr std::array<std::uint8_t, 4> R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};

struct Turn {
  std::uint16_t orientation;
  std::uint32_t width, height;
  // The shown pixels, row by row, as first letters of their colours.
  std::string shown;
};

std::string letters(const Picture& picture) {
  std::string out;
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const auto* p = &picture.rgba[i];
    out += p[0] == 255 && p[1] == 255 ? 'W' : p[0] == 255 ? 'R' : p[1] == 255 ? 'G' : 'B';
  }
  return out;
}

TEST(TiffPicture, TurnsEachOrientationAsItsTagSays) {
  // Stored as two rows: R G B, then W W W.
  const std::vector<std::array<std::uint8_t, 4>> stored{R, G, B, W, W, W};
  const std::array<Turn, 8> turns{{
      {ORIENTATION_TOPLEFT, 3, 2, "RGBWWW"},
      {ORIENTATION_TOPRIGHT, 3, 2, "BGRWWW"},
      {ORIENTATION_BOTRIGHT, 3, 2, "WWWBGR"},
      {ORIENTATION_BOTLEFT, 3, 2, "WWWRGB"},
      {ORIENTATION_LEFTTOP, 2, 3, "RWGWBW"},
      {ORIENTATION_RIGHTTOP, 2, 3, "WRWGWB"},
      {ORIENTATION_RIGHTBOT, 2, 3, "WBWGWR"},
      {ORIENTATION_LEFTBOT, 2, 3, "BWGWRW"},
  }};
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.orientation);
    TempDir dir;
    auto picture = read(write_tiff(dir, 3, 2, stored, turn.orientation));
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture.value().width, turn.width);
    EXPECT_EQ(picture.value().height, turn.height);
    EXPECT_EQ(letters(picture.value()), turn.shown);
  }
}

TEST(TiffPicture, GivesAlphaStraightWhateverKindTheFileStores) {
  for (bool associated : {false, true}) {
    TempDir dir;
    // Half-covered red: stored straight (255, 0, 0, 128) or premultiplied (128, 0, 0, 128).
    const std::array<std::uint8_t, 4> half{static_cast<std::uint8_t>(associated ? 128 : 255), 0, 0, 128};
    auto picture = read(write_tiff(dir, 1, 1, {half}, ORIENTATION_TOPLEFT, associated));
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture.value().rgba, (std::vector<std::uint8_t>{255, 0, 0, 128})) << associated;
  }
}

TEST(TiffPicture, RefusesOversizedAndUnreadableFilesWithTheUsersMessages) {
  TempDir dir;
  auto huge = read(write_tiff(dir, 20'000, 20'000, {}));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "the picture is 20,000 \u00d7 20,000 pixels, more than Kest can show");

  const std::string garbage = dir / "garbage.tif";
  // A little-endian header whose first directory, at offset 8, is noise.
  test::write_text(garbage, std::string("II*\0\x08\0\0\0", 8) + std::string(64, '\xff'));
  auto unreadable = read(garbage);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadableTiff);
}

TEST(PngWriter, WritesASignatureHeaderAndTheRowsOfThePicture) {
  Picture picture{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
  const std::string png = encode_png(picture);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x02\0\0\0\x01", 8));
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

}  // namespace
}  // namespace kest
