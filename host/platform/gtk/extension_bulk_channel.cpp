// Each transfer is one user message carrying one descriptor; the extension
// answers (ok, bytes, error text) once the bytes have moved.
#include "platform/gtk/extension_bulk_channel.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/gtk/gobject_ptr.h"

#ifndef KEST_EXTENSION_INSTALL_DIR
#error "KEST_EXTENSION_INSTALL_DIR must name the installed extension folder relative to the binary"
#endif

namespace kest::gtk {

namespace fs = std::filesystem;

namespace {

using Finish = std::function<void(Result<std::uint64_t>)>;

// Takes back the Finish that send() put on the heap, so it is freed on each way out. Each path
// calls it once.
void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Finish> finish(static_cast<Finish*>(data));
  GError* raw_error = nullptr;
  GObjectPtr<WebKitUserMessage> reply(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
  GErrorPtr error(raw_error);
  if (!reply) {
    return (*finish)(fail("the page did not take the bytes: " +
                          std::string(error ? error->message : "no reply")));
  }
  GVariant* params = webkit_user_message_get_parameters(reply.get());
  // g_variant_get requires the format to match the value, so an answer from the page's side is
  // checked before it is unpacked.
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(bts)"))) {
    return (*finish)(fail("the page answered a bulk transfer malformed"));
  }
  gboolean ok = FALSE;
  guint64 bytes = 0;
  const char* text = nullptr;
  // "&s" borrows the text from the variant instead of copying it; it stays valid only while
  // `reply` is held.
  g_variant_get(params, "(bt&s)", &ok, &bytes, &text);
  if (!ok) return (*finish)(fail(text));
  (*finish)(bytes);
}

// Owns `fd` from the call on: it is closed here when there is no view, and otherwise belongs to
// the descriptor list. `finish` runs before this returns in the first case, and later from
// on_reply in the second.
void send(WebKitWebView* view, const char* name, GVariant* params, int fd, Finish finish) {
  if (!view) {
    close(fd);
    return finish(fail("the page is not ready"));
  }
  GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new_from_array(&fd, 1));  // takes fd
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(name, params, fds.get());
  webkit_web_view_send_message_to_page(view, message, nullptr, on_reply,
                                       new Finish(std::move(finish)));
}

}  // namespace

std::optional<fs::path> find_extension_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // The build tree's folder is tried first. The install folder is relative to the binary, and
  // normalising removes the dots: /opt/bin joined with ../lib/x becomes /opt/lib/x.
  for (const fs::path& dir : {exe.parent_path() / "web-extension",
                              (exe.parent_path() / KEST_EXTENSION_INSTALL_DIR).lexically_normal()}) {
    // With `ec` passed, a folder that does not exist counts as no match instead of throwing, and
    // the search goes on.
    if (fs::is_regular_file(dir / kBulkExtensionFile, ec)) return dir;
  }
  return std::nullopt;
}

void ExtensionBulkChannel::send_to_page(std::string transfer, int fd, std::uint64_t size,
                                        std::function<void(Result<void>)> done) {
  // g_variant_new reads variadic arguments, which are not converted to fit the format, so the size
  // must be exactly the 64-bit type that "t" stands for.
  send(view_, "kest.bulk.deliver", g_variant_new("(st)", transfer.c_str(), guint64{size}), fd,
       [done = std::move(done)](Result<std::uint64_t> moved) {
         // The caller asked only whether the bytes arrived, so the count in the reply is dropped.
         if (!moved) return done(fail(moved.error()));
         done({});
       });
}

void ExtensionBulkChannel::receive_from_page(std::string transfer, int fd,
                                             std::function<void(Result<std::uint64_t>)> done) {
  send(view_, "kest.bulk.collect", g_variant_new("(s)", transfer.c_str()), fd, std::move(done));
}

}  // namespace kest::gtk
