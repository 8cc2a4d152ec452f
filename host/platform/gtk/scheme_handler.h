// Serves the built-in files on the app's custom scheme.
#pragma once

#include <webkit/webkit.h>

#include "assets/asset_table.h"

namespace kest::gtk {

// Registers the "kest" scheme on `context` as a secure scheme served from `assets`,
// which must outlive the context.
void register_app_scheme(WebKitWebContext* context, const AssetTable& assets);

}  // namespace kest::gtk
