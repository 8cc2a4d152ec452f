// Built-in files: lookup, decompression, types, and the origin rule in front of them.
#include <gtest/gtest.h>

#include "assets/asset_response.h"
#include "bridge/origin.h"

namespace kest {
namespace {

// Reads the table built into the program, so it fails when the page was bundled wrongly, not only
// when the lookup code breaks.
TEST(BuiltinAssets, EntryPageAndHashedAssetsDecompress) {
  AssetTable table = AssetTable::builtin();
  const Asset* index = table.find("/index.html");
  ASSERT_NE(index, nullptr);
  auto html = decompress(*index);
  ASSERT_TRUE(html.ok());
  EXPECT_NE(html.value().find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_NE(html.value().find("<title>Kest</title>"), std::string::npos);
  // Collected over the whole table: a bundle holding the entry page but no script or no style
  // sheet must fail.
  bool script = false, style = false;
  for (const Asset& a : table.all()) {
    EXPECT_TRUE(a.path == "/index.html" || a.path.starts_with("/assets/")) << a.path;
    script |= a.path.ends_with(".js");
    style |= a.path.ends_with(".css");
    EXPECT_TRUE(decompress(a).ok()) << a.path;
  }
  EXPECT_TRUE(script && style);
}

// The last cases fix the edges: ".CSS" matches whatever its case, a name without an extension
// falls back to plain bytes, and the dot in "/assets.dir/file" belongs to the folder, so it gives
// no extension.
TEST(BuiltinAssets, MimeTypes) {
  struct Case {
    const char* path;
    const char* mime;
  };
  for (const Case& c : {Case{"/index.html", "text/html; charset=utf-8"},
                        Case{"/assets/index-1a.js", "text/javascript; charset=utf-8"},
                        Case{"/assets/pdf.worker-2b.mjs", "text/javascript; charset=utf-8"},
                        Case{"/assets/index-3c.CSS", "text/css; charset=utf-8"},
                        Case{"/assets/openjpeg-4d.wasm", "application/wasm"},
                        Case{"/assets/noext", "application/octet-stream"},
                        Case{"/assets.dir/file", "application/octet-stream"}}) {
    EXPECT_EQ(mime_type_for(c.path), c.mime) << c.path;
  }
}

// No origin at all is accepted, as is the app's own, and the query and fragment do not affect the
// lookup. A foreign origin, or the literal text "null", gets 403 even for a page that exists. An
// unknown path or host gets 404.
TEST(AssetResponse, OriginsPathsAndStatus) {
  AssetTable table = AssetTable::builtin();
  struct Case {
    const char* uri;
    std::optional<std::string_view> origin;
    int status;
  };
  for (const Case& c : {Case{"kest://app/index.html", std::nullopt, 200},
                        Case{"kest://app/", std::nullopt, 200},
                        Case{"kest://app/index.html?x=1#y", "kest://app", 200},
                        Case{"kest://app/index.html", "http://evil.example", 403},
                        Case{"kest://app/index.html", "null", 403},
                        Case{"kest://app/assets/missing.js", std::nullopt, 404},
                        Case{"kest://other/index.html", std::nullopt, 404},
                        Case{"kest://app.evil/index.html", std::nullopt, 404}}) {
    EXPECT_EQ(respond_to_asset_request(table, c.uri, c.origin).status, c.status) << c.uri;
  }
  AssetResponse index = respond_to_asset_request(table, "kest://app/index.html", std::nullopt);
  EXPECT_EQ(index.mime, "text/html; charset=utf-8");
}

TEST(Origin, AppUris) {
  EXPECT_TRUE(is_app_uri("kest://app/index.html"));
  EXPECT_FALSE(is_app_uri("kest://app"));
  EXPECT_FALSE(is_app_uri("kest://application/index.html"));
  EXPECT_FALSE(is_app_uri("https://app/index.html"));
  EXPECT_FALSE(is_app_uri("about:blank"));
}

}  // namespace
}  // namespace kest
