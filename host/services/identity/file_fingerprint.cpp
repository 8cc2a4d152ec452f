// SHA-256 with GLib's GChecksum, read in large pieces straight from the descriptor.
#include "services/identity/file_fingerprint.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

namespace kest {

namespace {

// Identifies an open file by hashing its content and, when it starts as a PDF, searching its tail
// for the trailer id. That work sits between two version checks, and a pass counts only if both
// versions agree. Reads use explicit offsets, so the descriptor's position neither matters nor
// moves, and the caller still owns the descriptor afterwards.
struct ChecksumFree {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
using ChecksumPtr = std::unique_ptr<GChecksum, ChecksumFree>;

constexpr std::size_t kReadPiece = 1 << 20;
// Total passes, the first included.
constexpr int kAttempts = 3;

std::string system_error_text(int err) { return std::generic_category().message(err); }

bool starts_as_pdf(std::string_view head) {
  // Readers accept the header anywhere in the first kilobyte.
  return head.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

// Returns fewer bytes than asked when the file ends early: 100 bytes from offset 950 of a
// 1000-byte file gives 50, without an error.
Result<std::string> read_at(int fd, std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t filled = 0;
  while (filled < length) {
    ssize_t got = ::pread(fd, bytes.data() + filled, length - filled,
                          static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(system_error_text(errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

// The head is at most the first 1024 bytes, kept while hashing so the PDF test needs no second
// read.
struct Digest {
  std::string sha256;
  std::string head;
};

Result<Digest> digest_whole(int fd) {
  ChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  std::vector<guchar> piece(kReadPiece);
  std::string head;
  off_t offset = 0;
  for (;;) {
    ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(system_error_text(errno));
    if (got == 0) break;
    // A read may come back short, so the head can fill over several pieces: after 600 bytes, the
    // next piece adds at most 424.
    if (head.size() < 1024) {
      head.append(reinterpret_cast<const char*>(piece.data()),
                  std::min<std::size_t>(static_cast<std::size_t>(got), 1024 - head.size()));
    }
    g_checksum_update(checksum.get(), piece.data(), got);
    offset += got;
  }
  // The checksum owns the returned text, so it is copied into the digest before the checksum is
  // freed.
  return Digest{g_checksum_get_string(checksum.get()), std::move(head)};
}

}  // namespace

Result<FileVersion> version_of(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");
  // Nanoseconds are not padded, so 5 s and 7 ns reads "5.7". Compare the text for equality; do not
  // read it as a decimal.
  return FileVersion{static_cast<std::uint64_t>(info.st_size),
                     std::to_string(info.st_mtim.tv_sec) + "." +
                         std::to_string(info.st_mtim.tv_nsec)};
}

Result<FileFingerprint> fingerprint_of(int fd) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto before = version_of(fd);
    if (!before) return fail(before.error());
    auto digest = digest_whole(fd);
    if (!digest) return fail(digest.error());
    std::optional<PdfTrailerId> pdf_id;
    if (starts_as_pdf(digest.value().head)) {
      std::uint64_t size = before.value().size;
      // The sizes are unsigned, so a file shorter than the tail is read from 0 instead of letting
      // the subtraction wrap.
      std::uint64_t from = size > kPdfTrailerTail ? size - kPdfTrailerTail : 0;
      auto tail = read_at(fd, from, static_cast<std::size_t>(size - from));
      if (!tail) return fail(tail.error());
      pdf_id = find_pdf_trailer_id(tail.value());
    }
    auto after = version_of(fd);
    if (!after) return fail(after.error());
    // On a mismatch the digest and trailer id are dropped together and the next pass starts
    // afresh.
    if (after.value() == before.value()) {
      return FileFingerprint{before.value(), std::move(digest.value().sha256), std::move(pdf_id)};
    }
  }
  return fail("the file kept changing while it was read");
}

}  // namespace kest
