// PNG: the signature, then IHDR, IDAT and IEND chunks, each with its length and CRC.
#include "services/image/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace kest {

namespace {

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type);
  out.append(data);
  const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
  put_u32(out, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(out.size() - start))));
}

// The rows, each behind filter byte 0, deflated as one stream row by row so
// that no second copy of the whole picture is made.
std::string deflate_rows(const Picture& picture) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("cannot start compressing");
  std::string out;
  std::array<Bytef, 1 << 16> buffer;
  const std::size_t row_bytes = std::size_t{picture.width} * 4;
  auto pump = [&](const Bytef* data, std::size_t size, int flush) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = buffer.data();
      stream.avail_out = buffer.size();
      deflate(&stream, flush);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  const Bytef no_filter = 0;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    pump(&no_filter, 1, Z_NO_FLUSH);
    pump(picture.rgba.data() + y * row_bytes, row_bytes, Z_NO_FLUSH);
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string encode_png(const Picture& picture) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_u32(header, picture.width);
  put_u32(header, picture.height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filtering, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", deflate_rows(picture));
  put_chunk(png, "IEND", "");
  return png;
}

}  // namespace kest
