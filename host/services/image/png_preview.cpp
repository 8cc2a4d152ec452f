// libpng's row-by-row reading: every colour type becomes 8-bit RGBA, and rows
// are summed into one row of block totals that is emptied every `divisor` rows.
#include "services/image/png_preview.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace kest {

namespace {

// What the page is told about a file that cannot be previewed; libpng's own words stay out of it.
constexpr const char* kUnreadablePng = "the file is damaged, or is not a PNG that can be read row by row";

void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void on_png_warning(png_structp, png_const_charp) {}

// Sums of one output row: opacity-weighted colour and opacity per block. Rows
// come as RGBA, or as RGB for a picture without transparency (most photos),
// which saves libpng adding the alpha and this class weighting by it.
class BlockRow {
 public:
  BlockRow(std::uint32_t width, std::uint32_t height, std::uint32_t divisor, bool alpha)
      : width_(width), height_(height), divisor_(divisor), alpha_(alpha),
        out_width_((width + divisor - 1) / divisor), sums_(std::size_t{out_width_} * 4) {}

  std::uint32_t out_width() const { return out_width_; }
  std::uint32_t out_height() const { return (height_ + divisor_ - 1) / divisor_; }

  void add(const std::uint8_t* row) {
    if (alpha_) add_weighted(row);
    else add_opaque(row);
    ++rows_;
  }

  bool full() const { return rows_ == divisor_; }

  // Appends the averaged row to `out` and starts the next one.
  void flush(std::vector<std::uint8_t>& out) {
    if (rows_ == 0) return;
    const std::uint64_t* sum = sums_.data();
    for (std::uint32_t x = 0; x < out_width_; ++x, sum += 4) {
      const std::uint64_t columns = std::min(divisor_, width_ - x * divisor_);
      const std::uint64_t count = columns * rows_;
      if (!alpha_) {
        for (int c = 0; c < 3; ++c) out.push_back(static_cast<std::uint8_t>((sum[c] + count / 2) / count));
        out.push_back(255);
        continue;
      }
      const std::uint64_t alpha = sum[3];
      for (int c = 0; c < 3; ++c) out.push_back(alpha ? static_cast<std::uint8_t>((sum[c] + alpha / 2) / alpha) : 0);
      out.push_back(static_cast<std::uint8_t>((alpha + count / 2) / count));
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    rows_ = 0;
  }

 private:
  void add_opaque(const std::uint8_t* rgb) {
    std::uint64_t* sum = sums_.data();
    for (std::uint32_t x = 0; x < width_; x += divisor_, sum += 4) {
      const std::uint8_t* end = rgb + std::size_t{std::min(width_, x + divisor_)} * 3;
      std::uint32_t r = 0, g = 0, b = 0;  // at most 255 × divisor: libpng allows no side past 10^6
      for (const std::uint8_t* p = rgb + std::size_t{x} * 3; p < end; p += 3) {
        r += p[0];
        g += p[1];
        b += p[2];
      }
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
    }
  }

  void add_weighted(const std::uint8_t* rgba) {
    std::uint64_t* sum = sums_.data();
    for (std::uint32_t x = 0; x < width_; x += divisor_, sum += 4) {
      const std::uint32_t end = std::min(width_, x + divisor_);
      std::uint64_t r = 0, g = 0, b = 0, a = 0;
      for (const std::uint8_t* p = rgba + std::size_t{x} * 4; p < rgba + std::size_t{end} * 4; p += 4) {
        const std::uint32_t alpha = p[3];
        r += p[0] * alpha;
        g += p[1] * alpha;
        b += p[2] * alpha;
        a += alpha;
      }
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
      sum[3] += a;
    }
  }

  std::uint32_t width_, height_, divisor_;
  bool alpha_;
  std::uint32_t out_width_;
  std::uint32_t rows_ = 0;
  std::vector<std::uint64_t> sums_;
};

}  // namespace

std::uint32_t preview_divisor(std::uint32_t width, std::uint32_t height, std::uint32_t max_width,
                              std::uint32_t max_height) {
  const auto over = [](std::uint32_t side, std::uint32_t limit) {
    return limit == 0 ? side : (side + limit - 1) / limit;
  };
  return std::max<std::uint32_t>({1, over(width, max_width), over(height, max_height)});
}

Result<PngPreview> read_png_preview(int fd, std::uint32_t max_width, std::uint32_t max_height,
                                    std::uint64_t min_pixels) {
  const int own = dup(fd);
  FILE* file = own < 0 ? nullptr : fdopen(own, "rb");
  if (!file) {
    if (own >= 0) close(own);
    return fail("cannot read the picture");
  }
  std::setvbuf(file, nullptr, _IOFBF, 1 << 20);

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Everything a failure leaves behind lives outside the jump's reach.
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> out;
  PngPreview preview;
  std::unique_ptr<BlockRow> blocks;
  auto finish = [&] {
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
  };
  if (!png || !info) {
    finish();
    return fail("cannot start reading the picture");
  }
  if (setjmp(png_jmpbuf(png))) {
    finish();
    return fail(kUnreadablePng);
  }
  png_init_io(png, file);
  png_read_info(png, info);
  preview.width = png_get_image_width(png, info);
  preview.height = png_get_image_height(png, info);
  if (std::uint64_t{preview.width} * preview.height <= min_pixels) {
    finish();
    return preview;
  }
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_error(png, "interlaced");

  // Palette, grey and low bit depths to 8-bit RGB; transparency chunks to alpha.
  const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const std::size_t channels = alpha ? 4 : 3;
  if (png_get_rowbytes(png, info) != preview.width * channels) png_error(png, "unexpected row layout");

  const std::uint32_t divisor = preview_divisor(preview.width, preview.height, max_width, max_height);
  blocks = std::make_unique<BlockRow>(preview.width, preview.height, divisor, alpha);
  row.resize(preview.width * channels);
  out.reserve(std::size_t{blocks->out_width()} * blocks->out_height() * 4);
  for (std::uint32_t y = 0; y < preview.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    blocks->add(row.data());
    if (blocks->full()) blocks->flush(out);
  }
  blocks->flush(out);
  preview.picture.width = blocks->out_width();
  preview.picture.height = blocks->out_height();
  preview.picture.rgba = std::move(out);
  finish();
  return preview;
}

}  // namespace kest
