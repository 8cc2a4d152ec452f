// libtiff's RGBA reader converts every common colour model and compression; the
// turn asked for by the Orientation tag is applied here, as the reader only
// flips and leaves the four transposing orientations (5 to 8) as stored.
#include "services/image/tiff_picture.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <string>

namespace kest {

namespace {

// Far above what a picture within the limits needs, far below what a hostile
// directory could ask libtiff to allocate.
constexpr tmsize_t kMaxSingleAllocation = 512 * 1024 * 1024;

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFreer {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// libtiff's messages name tags and offsets; the user is told the file is unreadable instead.
int ignore_message(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

Error too_large(std::uint32_t width, std::uint32_t height) {
  return fail("the picture is " + grouped(width) + " \u00d7 " + grouped(height) +
              " pixels, more than Kest can show");
}

// Multi-page files show their first page, never a reduced-size thumbnail of it.
bool choose_first_page(TIFF* tif) {
  tdir_t fallback = 0;
  bool found_any = false;
  for (tdir_t index = 0;; ++index) {
    if (!TIFFSetDirectory(tif, index)) break;
    std::uint32_t width = 0, height = 0, kind = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) continue;
    if (!found_any) fallback = index, found_any = true;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SUBFILETYPE, &kind);
    if ((kind & FILETYPE_REDUCEDIMAGE) == 0) return true;
  }
  return found_any && TIFFSetDirectory(tif, fallback);
}

// Where stored pixel (x, y) of a w × h page goes when shown, for each TIFF orientation.
struct Placement {
  bool transposed;  // shown size is h × w
  std::uint32_t (*x)(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h);
  std::uint32_t (*y)(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h);
};

Placement placement(std::uint16_t orientation) {
  using U = std::uint32_t;
  switch (orientation) {
    case ORIENTATION_TOPRIGHT:  // mirrored left to right
      return {false, [](U x, U, U w, U) { return w - 1 - x; }, [](U, U y, U, U) { return y; }};
    case ORIENTATION_BOTRIGHT:  // turned half a turn
      return {false, [](U x, U, U w, U) { return w - 1 - x; }, [](U, U y, U, U h) { return h - 1 - y; }};
    case ORIENTATION_BOTLEFT:  // mirrored top to bottom
      return {false, [](U x, U, U, U) { return x; }, [](U, U y, U, U h) { return h - 1 - y; }};
    case ORIENTATION_LEFTTOP:  // rows stored as columns
      return {true, [](U, U y, U, U) { return y; }, [](U x, U, U, U) { return x; }};
    case ORIENTATION_RIGHTTOP:  // to be turned a quarter clockwise
      return {true, [](U, U y, U, U h) { return h - 1 - y; }, [](U x, U, U, U) { return x; }};
    case ORIENTATION_RIGHTBOT:
      return {true, [](U, U y, U, U h) { return h - 1 - y; }, [](U x, U, U w, U) { return w - 1 - x; }};
    case ORIENTATION_LEFTBOT:  // to be turned a quarter anticlockwise
      return {true, [](U, U y, U, U) { return y; }, [](U x, U, U w, U) { return w - 1 - x; }};
    default:
      return {false, [](U x, U, U, U) { return x; }, [](U, U y, U, U) { return y; }};
  }
}

Picture oriented(const std::vector<std::uint32_t>& raster, std::uint32_t w, std::uint32_t h,
                 std::uint16_t orientation, bool premultiplied) {
  const Placement place = placement(orientation);
  Picture picture;
  picture.width = place.transposed ? h : w;
  picture.height = place.transposed ? w : h;
  picture.rgba.resize(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t abgr = raster[std::size_t{y} * w + x];
      std::uint8_t r = TIFFGetR(abgr), g = TIFFGetG(abgr), b = TIFFGetB(abgr), a = TIFFGetA(abgr);
      // The reader premultiplies every kind of alpha; a PNG holds it straight.
      if (premultiplied && a != 0 && a != 255) {
        r = static_cast<std::uint8_t>(std::min(255, (r * 255 + a / 2) / a));
        g = static_cast<std::uint8_t>(std::min(255, (g * 255 + a / 2) / a));
        b = static_cast<std::uint8_t>(std::min(255, (b * 255 + a / 2) / a));
      }
      const std::size_t at = (std::size_t{place.y(x, y, w, h)} * picture.width + place.x(x, y, w, h)) * 4;
      picture.rgba[at] = r;
      picture.rgba[at + 1] = g;
      picture.rgba[at + 2] = b;
      picture.rgba[at + 3] = a;
    }
  }
  return picture;
}

}  // namespace

Result<Picture> read_tiff_picture(int fd) {
  // libtiff closes the descriptor it is given; the caller keeps its own.
  const int own = dup(fd);
  if (own < 0) return fail("cannot read the picture");
  if (lseek(own, 0, SEEK_SET) != 0) {
    close(own);
    return fail("cannot read the picture");
  }
  std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ignore_message, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignore_message, nullptr);
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFFdOpenExt(own, "picture", "r", options.get()));
  if (!tif) {
    close(own);
    return fail(kUnreadableTiff);
  }
  if (!choose_first_page(tif.get())) return fail(kUnreadableTiff);

  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 1, bits = 1;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  if (width == 0 || height == 0) return fail(kUnreadableTiff);
  const std::uint64_t raw_bytes = std::uint64_t{height} * ((std::uint64_t{width} * samples * bits + 7) / 8);
  if (std::uint64_t{width} * height > kMaxTiffPixels || raw_bytes > kMaxTiffRawBytes) {
    return too_large(width, height);
  }

  char message[1024] = "";
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageOK(tif.get(), message) || !TIFFRGBAImageBegin(&image, tif.get(), 1, message)) {
    return fail(kUnreadableTiff);
  }
  const std::uint16_t orientation = image.orientation;
  // Rows come as stored; the turn is applied afterwards, all eight cases alike.
  image.orientation = ORIENTATION_TOPLEFT;
  image.req_orientation = ORIENTATION_TOPLEFT;
  const bool premultiplied = image.alpha != 0;
  std::vector<std::uint32_t> raster(std::size_t{width} * height);
  const int read = TIFFRGBAImageGet(&image, raster.data(), width, height);
  TIFFRGBAImageEnd(&image);
  if (!read) return fail(kUnreadableTiff);
  return oriented(raster, width, height, orientation, premultiplied);
}

}  // namespace kest
