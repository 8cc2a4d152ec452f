// The one web view: its context, storage, settings, policies and the bridge.
#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app_context.h"
#include "bridge/dispatcher.h"
#include "services/granted_paths.h"

namespace kest::gtk {

struct WebViewOptions {
  const AppContext* context;
  Dispatcher* dispatcher;
  std::filesystem::path data_dir;   // local storage and other site data
  std::filesystem::path cache_dir;
  std::filesystem::path extension_dir;
  bool automation;
  // Without a GPU the web view's compositing runs through a software OpenGL,
  // far slower than drawing the page on the CPU.
  bool draw_on_cpu;
  const GrantedPaths* granted;
  // Opens an http(s) or mailto link outside the web view.
  std::function<void(const std::string& uri)> open_external;
};

// Creates the web view (floating reference) and starts loading the entry page.
WebKitWebView* create_web_view(const WebViewOptions& options);

}  // namespace kest::gtk
