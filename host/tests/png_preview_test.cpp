// Large PNGs shrunk row by row for the first paint: the divisor, block averages
// weighted by opacity, edge blocks, every colour type, and files that cannot be read.
#include "services/image/png_preview.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kest {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// A PNG in memory from the simplified writer, in the given `format` (samples per pixel follow it).
std::string png_bytes(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                      const std::vector<std::uint16_t>& samples) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  const bool wide = format & PNG_FORMAT_FLAG_LINEAR;
  std::vector<std::uint8_t> narrow(samples.begin(), samples.end());
  const void* buffer = wide ? static_cast<const void*>(samples.data()) : narrow.data();
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, nullptr));
  out.resize(size);
  return out;
}

std::string rgba_png(std::uint32_t width, std::uint32_t height, const std::vector<Rgba>& pixels) {
  std::vector<std::uint16_t> samples;
  for (const Rgba& p : pixels) samples.insert(samples.end(), p.begin(), p.end());
  return png_bytes(width, height, PNG_FORMAT_RGBA, samples);
}

class MemoryFile {
 public:
  explicit MemoryFile(const std::string& bytes) : fd_(memfd_create("png-preview-test", MFD_CLOEXEC)) {
    EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd_, 0, SEEK_SET);
  }
  ~MemoryFile() { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

Result<PngPreview> preview_of(const std::string& bytes, std::uint32_t max_width, std::uint32_t max_height) {
  MemoryFile file(bytes);
  return read_png_preview(file.fd(), max_width, max_height);
}

std::vector<Rgba> pixels_of(const Picture& picture) {
  std::vector<Rgba> out;
  for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    out.push_back({picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2], picture.rgba[i + 3]});
  }
  return out;
}

TEST(PngPreview, DivisorFitsThePictureInTheBox) {
  struct Case {
    std::uint32_t width, height, max_width, max_height, divisor;
  };
  for (const Case& c : {Case{7746, 5164, 2560, 1600, 4},  // 40 megapixels on a large screen
                        Case{100, 100, 200, 200, 1},       // already fits: never enlarged
                        Case{1001, 10, 1000, 1000, 2},     // one pixel over
                        Case{10, 5000, 1000, 1000, 5}}) {  // the height decides
    EXPECT_EQ(preview_divisor(c.width, c.height, c.max_width, c.max_height), c.divisor)
        << c.width << "x" << c.height << " into " << c.max_width << "x" << c.max_height;
  }
}

TEST(PngPreview, BlocksAverageColourByOpacity) {
  // One opaque red pixel among three clear green ones: the clear pixels' colour must not tint it.
  const auto read = preview_of(rgba_png(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 255, 0, 0}, {0, 255, 0, 0}}), 1, 1);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value().width, 2u);
  EXPECT_EQ(read.value().height, 2u);
  EXPECT_EQ(read.value().picture.width, 1u);
  EXPECT_EQ(read.value().picture.height, 1u);
  EXPECT_EQ(pixels_of(read.value().picture), (std::vector<Rgba>{{255, 0, 0, 64}}));
}

TEST(PngPreview, EdgeBlocksAverageOnlyThePixelsTheyHold) {
  // 3 × 3 halved: the right column and bottom row are blocks of two pixels and one.
  std::vector<Rgba> pixels(9, Rgba{0, 0, 0, 255});
  pixels[0] = {100, 100, 100, 255};             // a quarter of the first block
  pixels[2] = pixels[5] = {200, 100, 50, 255};  // right column, rows 0 and 1
  pixels[8] = {10, 20, 30, 255};                // bottom-right corner
  const std::vector<Rgba> expected{{25, 25, 25, 255}, {200, 100, 50, 255}, {0, 0, 0, 255}, {10, 20, 30, 255}};
  // Read with transparency, and without (an opaque picture's rows are summed as RGB).
  std::vector<std::uint16_t> rgb;
  for (const Rgba& p : pixels) rgb.insert(rgb.end(), p.begin(), p.begin() + 3);
  for (const auto& [name, bytes] : {std::pair{"RGBA", rgba_png(3, 3, pixels)}, std::pair{"RGB", png_bytes(3, 3, PNG_FORMAT_RGB, rgb)}}) {
    const auto read = preview_of(bytes, 2, 2);
    ASSERT_TRUE(read) << name << ": " << read.error();
    EXPECT_EQ(pixels_of(read.value().picture), expected) << name;
  }
}

TEST(PngPreview, EveryColourTypeBecomesStraightRgba) {
  struct Case {
    const char* name;
    std::uint32_t format;
    std::vector<std::uint16_t> samples;
    Rgba expected;
  };
  const Case cases[] = {
      {"grey", PNG_FORMAT_GRAY, {77}, {77, 77, 77, 255}},
      {"grey with alpha", PNG_FORMAT_GA, {77, 128}, {77, 77, 77, 128}},
      {"RGB", PNG_FORMAT_RGB, {1, 2, 3}, {1, 2, 3, 255}},
      {"16-bit RGBA", PNG_FORMAT_LINEAR_RGB_ALPHA, {65535, 0, 0, 65535}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    const auto read = preview_of(png_bytes(1, 1, c.format, c.samples), 10, 10);
    ASSERT_TRUE(read) << c.name << ": " << read.error();
    EXPECT_EQ(pixels_of(read.value().picture), std::vector<Rgba>{c.expected}) << c.name;
  }
}

TEST(PngPreview, APictureUpToTheThresholdIsNotReadPastItsHeader) {
  // Only the header and the start of the rows: a full read would fail, a header read cannot.
  const std::string cut = rgba_png(40, 30, std::vector<Rgba>(1200, Rgba{1, 2, 3, 255})).substr(0, 60);
  const auto read = preview_of(cut, 10, 10);
  ASSERT_FALSE(read);
  for (std::uint64_t threshold : {1200u, 5000u}) {
    const auto small = [&] {
      MemoryFile file(cut);
      return read_png_preview(file.fd(), 10, 10, threshold);
    }();
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(small.value().width, 40u);
    EXPECT_EQ(small.value().height, 30u);
    EXPECT_TRUE(small.value().picture.rgba.empty());
  }
}

TEST(PngPreview, FilesThatCannotBeReadRowByRowFail) {
  const std::string good = rgba_png(4, 4, std::vector<Rgba>(16, Rgba{9, 9, 9, 255}));
  // The header claims Adam7 interlacing (its CRC made to match): rows arrive in seven passes.
  std::string interlaced = good;
  interlaced[28] = 1;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(interlaced.data() + 12), 17);
  for (int i = 0; i < 4; ++i) interlaced[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
  const std::string corrupt = [&] {
    std::string bytes = good;
    bytes[bytes.size() - 20] ^= 0x55;  // inside the compressed rows
    return bytes;
  }();

  for (const auto& [name, bytes] : {std::pair{"interlaced", interlaced}, std::pair{"cut short", good.substr(0, 50)},
                                    std::pair{"corrupt rows", corrupt}, std::pair{"not a PNG", std::string("GIF89a...")}}) {
    const auto read = preview_of(bytes, 2, 2);
    ASSERT_FALSE(read) << name;
    EXPECT_EQ(read.error(), "the file is damaged, or is not a PNG that can be read row by row") << name;
  }
}

}  // namespace
}  // namespace kest
