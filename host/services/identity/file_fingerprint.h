// A file's fingerprint: its size, a SHA-256 over its bytes and, for a PDF, its trailer /ID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "services/identity/pdf_trailer_id.h"

namespace kest {

// When a file was last changed, to the nanosecond, as "seconds.nanoseconds".
struct FileVersion {
  std::uint64_t size = 0;
  std::string modified;

  bool operator==(const FileVersion&) const = default;
};

struct FileFingerprint {
  FileVersion version;
  std::string sha256;  // lower-case hexadecimal
  std::optional<PdfTrailerId> pdf_id;
};

// The version of an open regular file.
Result<FileVersion> version_of(int fd);

// Reads the whole open file from its start. A file that changes while it is read
// is read again, so the fingerprint always belongs to the version it names.
Result<FileFingerprint> fingerprint_of(int fd);

}  // namespace kest
