// Serves the built-in files on the app's custom scheme.
#pragma once

#include <webkit/webkit.h>

#include "assets/asset_table.h"
#include "services/granted_paths.h"

namespace kest::gtk {

// Registers the "kest" scheme on `context` as a secure scheme served from `assets`,
// which must outlive the context. With `bench_files` (automation only), granted
// files are also served under "/__automation/file?path=…", so that benchmarks can
// compare this channel with the descriptor channel on the same bytes.
void register_app_scheme(WebKitWebContext* context, const AssetTable& assets,
                         const GrantedPaths* bench_files = nullptr);

}  // namespace kest::gtk
