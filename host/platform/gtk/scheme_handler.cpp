// kest://app/<path>: decompressed on request, with MIME type and the CSP header.
#include "platform/gtk/scheme_handler.h"

#include <libsoup/soup.h>

#include <filesystem>
#include <optional>
#include <string>

#include "assets/asset_response.h"
#include "bridge/origin.h"
#include "platform/gtk/gobject_ptr.h"

namespace kest::gtk {

namespace {

// Answers requests on the app's scheme from the asset table or, when granted paths were
// registered, from a file on disk. register_app_scheme gives WebKit a heap record of two borrowed
// pointers, which comes back to handle_request with each request. That function reads the Origin
// header and offers the request to serve_bench_file first; a false result means the URI lacks the
// prefix and the asset table answers instead. Each path finishes the request exactly once, with a
// response or an error.
struct SchemeData {
  const AssetTable* assets;
  const GrantedPaths* bench_files;
};

constexpr std::string_view kBenchFilePrefix = "kest://app/__automation/file?path=";

// Streams a granted file as the scheme would stream any large response.
bool serve_bench_file(WebKitURISchemeRequest* request, const GrantedPaths& granted) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri.starts_with(kBenchFilePrefix)) return false;
  // Everything after the prefix is the path, so /tmp/a%20b becomes "/tmp/a b" and a later "&"
  // would belong to the name. The result is null for a malformed escape, hence the test before
  // granted.check.
  GCharPtr path(g_uri_unescape_string(std::string(uri.substr(kBenchFilePrefix.size())).c_str(), nullptr));
  auto checked = path ? granted.check(path.get()) : Result<std::filesystem::path>(fail("bad path"));
  GError* raw_error = nullptr;
  // A failed step leaves a null pointer that skips the next one, so the single test of `stream`
  // below covers a bad escape, a refused path and a file that cannot be opened.
  GObjectPtr<GFile> file(checked ? g_file_new_for_path(checked.value().c_str()) : nullptr);
  GObjectPtr<GFileInputStream> stream(file ? g_file_read(file.get(), nullptr, &raw_error) : nullptr);
  GErrorPtr error(raw_error);
  if (!stream) {
    // If the check passed, only g_file_read can have failed, so `error` is set; otherwise the text
    // comes from `checked`.
    GError* refusal = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                          checked ? error->message : checked.error().c_str());
    webkit_uri_scheme_request_finish_error(request, refusal);
    g_error_free(refusal);
    // The request is already finished, with an error. Returning false would let the caller answer
    // it a second time.
    return true;
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(checked.value(), ec);
  // A length of -1 tells WebKit the size is unknown, so a failed size query does not stop the
  // stream.
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
      G_INPUT_STREAM(stream.get()), ec ? -1 : static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), "application/octet-stream");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  return true;
}

void handle_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<const SchemeData*>(data);
  const auto& assets = *scheme.assets;
  std::optional<std::string_view> origin;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* value = soup_message_headers_get_one(headers, "Origin")) origin = value;
  }
  // The order matters: serve_bench_file runs only with a grant list and an accepted origin.
  // Otherwise even a URI with its prefix goes to the asset table.
  if (scheme.bench_files && is_allowed_request_origin(origin) &&
      serve_bench_file(request, *scheme.bench_files)) {
    return;
  }
  AssetResponse answer =
      respond_to_asset_request(assets, webkit_uri_scheme_request_get_uri(request), origin);

  // WebKit reads the stream after this function has returned, so the body moves to the heap. The
  // GBytes deletes the string when its last reference goes, and the stream holds such a reference.
  auto* body = new std::string(std::move(answer.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body->size())));
  // `reason` is passed as a bare pointer and must end in a zero byte; `mime` gets its terminator
  // from the std::string copy.
  webkit_uri_scheme_response_set_status(response.get(), answer.status, answer.reason.data());
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(answer.mime).c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Pages read the type from these headers, not from the response's own field.
  soup_message_headers_append(headers, "Content-Type", std::string(answer.mime).c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AssetTable& assets,
                         const GrantedPaths* bench_files) {
  const std::string scheme(kAppScheme);
  // The record stores addresses only, so `bench_files`, when given, must live as long as `assets`.
  // WebKit calls the last argument to delete the record itself.
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), handle_request, new SchemeData{&assets, bench_files},
      [](gpointer p) { delete static_cast<SchemeData*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kest::gtk
