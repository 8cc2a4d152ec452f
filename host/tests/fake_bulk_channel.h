// Stands in for the web process: keeps the page's buffers by transfer key and
// moves bytes through the descriptors the host hands over, as the extension does.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "bridge/bulk_channel.h"
#include "core/main_loop.h"

namespace kest::test {

class FakeBulkChannel final : public BulkChannel {
 public:
  std::map<std::string, std::string> page_buffers;
  std::optional<std::string> page_failure;     // when set, the page reports this instead
  std::optional<std::uint64_t> reported_size;  // a page that misreports what it wrote

  void send_to_page(std::string transfer, int fd, std::uint64_t size,
                    std::function<void(Result<void>)> done) override {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
      ssize_t n = ::read(fd, bytes.data() + got, size - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    if (page_failure) return post_to_main([done, f = *page_failure] { done(fail(f)); });
    page_buffers[transfer] = std::move(bytes);
    post_to_main([done] { done({}); });
  }

  void receive_from_page(std::string transfer, int fd,
                         std::function<void(Result<std::uint64_t>)> done) override {
    const std::string& bytes = page_buffers[transfer];
    std::size_t put = 0;
    int error = 0;
    while (put < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
      if (n < 0) {
        error = errno;
        break;
      }
      put += static_cast<std::size_t>(n);
    }
    ::close(fd);
    Result<std::uint64_t> outcome =
        error ? Result<std::uint64_t>(fail(std::generic_category().message(error)))
              : Result<std::uint64_t>(reported_size.value_or(put));
    if (page_failure) outcome = fail(*page_failure);
    post_to_main([done, outcome] { done(outcome); });
  }
};

}  // namespace kest::test
