// The web-process extension that moves bulk bytes between a file descriptor and
// a JavaScript buffer, so that whole files never travel as JSON or scheme
// responses. The host has already checked the path; this side only ever sees
// descriptors.
//
// Messages from the host (each carries one descriptor):
//   "kest.bulk.deliver" (transfer, size): read `size` bytes into a new
//       ArrayBuffer stored in globalThis.__kestBulk under `transfer`.
//   "kest.bulk.collect" (transfer): write the Uint8Array or ArrayBuffer stored
//       under `transfer` into the descriptor.
// Replies: (ok, bytes, error text).
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit/webkit-web-process-extension.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
};

struct Outcome {
  bool ok;
  guint64 bytes;
  std::string error;
};

Outcome failure(std::string error) { return {false, 0, std::move(error)}; }

int take_fd(WebKitUserMessage* message) {
  GUnixFDList* list = webkit_user_message_get_fd_list(message);
  if (!list || g_unix_fd_list_get_length(list) != 1) return -1;
  return g_unix_fd_list_get(list, 0, nullptr);  // a duplicate that we own
}

// The page's map of pending transfers, created on first use.
JSCValue* bulk_store(JSCContext* context) {
  // (The "?" "?=" split keeps the compiler from reading a trigraph.)
  return jsc_context_evaluate(context, "globalThis.__kestBulk ?" "?= new Map()", -1);
}

std::string pending_exception(JSCContext* context) {
  JSCException* exception = jsc_context_get_exception(context);
  if (!exception) return {};
  std::string text = jsc_exception_get_message(exception);
  jsc_context_clear_exception(context);
  return text.empty() ? "script error" : text;
}

Outcome read_into(int fd, guint8* data, guint64 size) {
  guint64 done = 0;
  while (done < size) {
    ssize_t n = read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(std::string("read failed: ") + std::strerror(errno));
    if (n == 0) return failure("the file became shorter while it was read");
    done += static_cast<guint64>(n);
  }
  return {true, done, {}};
}

Outcome write_from(int fd, const guint8* data, guint64 size) {
  guint64 done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(std::strerror(errno));
    done += static_cast<guint64>(n);
  }
  return {true, done, {}};
}

Outcome deliver(JSCContext* context, const char* transfer, guint64 size, int fd) {
  // The buffer is allocated by JavaScript itself: wrapping foreign memory in an
  // ArrayBuffer aborts the web process ("Disabling Primitive gigacage is forbidden").
  JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE,
                                                static_cast<double>(size), G_TYPE_NONE);
  g_object_unref(constructor);
  std::string thrown = pending_exception(context);
  if (!buffer || !jsc_value_is_array_buffer(buffer)) {
    if (buffer) g_object_unref(buffer);
    return failure("cannot allocate " + std::to_string(size) + " bytes in the page" +
                   (thrown.empty() ? "" : ": " + thrown));
  }
  gsize length = 0;
  auto* data = static_cast<guint8*>(jsc_value_array_buffer_get_data(buffer, &length));
  Outcome outcome = length == size ? read_into(fd, data, size) : failure("buffer size mismatch");
  if (outcome.ok) {
    JSCValue* store = bulk_store(context);
    JSCValue* result = jsc_value_object_invoke_method(store, "set", G_TYPE_STRING, transfer,
                                                      JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
    if (result) g_object_unref(result);
    g_object_unref(store);
    if (std::string error = pending_exception(context); !error.empty()) outcome = failure(error);
  }
  g_object_unref(buffer);
  return outcome;
}

Outcome collect(JSCContext* context, const char* transfer, int fd) {
  JSCValue* store = bulk_store(context);
  JSCValue* value = jsc_value_object_invoke_method(store, "get", G_TYPE_STRING, transfer, G_TYPE_NONE);
  g_object_unref(store);
  Outcome outcome = failure("no bytes were handed over for writing");
  if (value && jsc_value_is_typed_array(value)) {
    gsize length = 0;
    auto* data = static_cast<const guint8*>(jsc_value_typed_array_get_data(value, &length));
    // The length is in elements; only byte arrays are accepted.
    if (jsc_value_typed_array_get_type(value) == JSC_TYPED_ARRAY_UINT8) {
      outcome = write_from(fd, data, length);
    } else {
      outcome = failure("bytes must be a Uint8Array");
    }
  } else if (value && jsc_value_is_array_buffer(value)) {
    gsize length = 0;
    auto* data = static_cast<const guint8*>(jsc_value_array_buffer_get_data(value, &length));
    outcome = write_from(fd, data, length);
  }
  if (value) g_object_unref(value);
  pending_exception(context);
  return outcome;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const std::string name = webkit_user_message_get_name(message);
  if (name != "kest.bulk.deliver" && name != "kest.bulk.collect") return FALSE;

  FdCloser fd{take_fd(message)};
  GVariant* params = webkit_user_message_get_parameters(message);
  // The page's own scripts run in the main frame's main world; WebKit 2.50 marks
  // the accessor deprecated for site isolation, which Kest's single-origin page does not use.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSCContext* context = webkit_frame_get_js_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  Outcome outcome = failure("malformed bulk message");
  if (fd.fd < 0) {
    outcome = failure("no file descriptor arrived");
  } else if (name == "kest.bulk.deliver" && params &&
             g_variant_is_of_type(params, G_VARIANT_TYPE("(st)"))) {
    const char* transfer = nullptr;
    guint64 size = 0;
    g_variant_get(params, "(&st)", &transfer, &size);
    outcome = deliver(context, transfer, size, fd.fd);
  } else if (name == "kest.bulk.collect" && params &&
             g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
    const char* transfer = nullptr;
    g_variant_get(params, "(&s)", &transfer);
    outcome = collect(context, transfer, fd.fd);
  }
  g_object_unref(context);

  webkit_user_message_send_reply(
      message, webkit_user_message_new(name.c_str(), g_variant_new("(bts)", outcome.ok, outcome.bytes,
                                                                   outcome.error.c_str())));
  return TRUE;
}

void on_page_created(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
