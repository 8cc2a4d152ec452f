// Bulk bytes through the web-process extension, by passing file descriptors.
#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "bridge/bulk_channel.h"

namespace kest::gtk {

inline constexpr const char* kBulkExtensionFile = "libkest-bulk.so";

// The folder that holds the extension: beside the binary in a build tree
// ("web-extension/"), or under the install prefix. Nothing when it is missing.
std::optional<std::filesystem::path> find_extension_dir();

class ExtensionBulkChannel final : public BulkChannel {
 public:
  void attach(WebKitWebView* view) { view_ = view; }

  void send_to_page(std::string transfer, int fd, std::uint64_t size,
                    std::function<void(Result<void>)> done) override;
  void receive_from_page(std::string transfer, int fd,
                         std::function<void(Result<std::uint64_t>)> done) override;

 private:
  WebKitWebView* view_ = nullptr;
};

}  // namespace kest::gtk
