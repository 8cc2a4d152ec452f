// Bulk bytes between the host and the page, by file descriptor: never as JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/result.h"

namespace kest {

class BulkChannel {
 public:
  virtual ~BulkChannel() = default;
  // Hands `fd` (open for reading, positioned at 0) to the page, which reads
  // `size` bytes from it into a new buffer stored under `transfer`. The channel
  // owns `fd` from here on. `done` runs on the main thread.
  virtual void send_to_page(std::string transfer, int fd, std::uint64_t size,
                            std::function<void(Result<void>)> done) = 0;
  // Hands `fd` (open for writing) to the page, which writes the buffer it holds
  // under `transfer` into it and reports the number of bytes written. The channel
  // owns `fd` from here on. `done` runs on the main thread.
  virtual void receive_from_page(std::string transfer, int fd,
                                 std::function<void(Result<std::uint64_t>)> done) = 0;
};

}  // namespace kest
