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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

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

// A delivery in progress. The page's buffer is filled a part per turn of the
// web process's main loop: read at once, a 97 MiB file held the page's thread
// (its frames and input) for 60 ms and more; a part takes a few.
struct Delivery {
  WebKitUserMessage* message;
  JSCContext* context;
  JSCValue* buffer;
  std::string transfer;
  guint64 size;
  int fd;
  guint64 done = 0;

  ~Delivery() {
    g_object_unref(buffer);
    g_object_unref(context);
    g_object_unref(message);
    close(fd);
  }
};

constexpr guint64 kDeliveryPartBytes = 8 * 1024 * 1024;

void send_reply(WebKitUserMessage* message, const Outcome& outcome) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(webkit_user_message_get_name(message),
                                       g_variant_new("(bts)", outcome.ok, outcome.bytes,
                                                     outcome.error.c_str())));
}

Outcome store_delivered(const Delivery& delivery) {
  JSCValue* store = bulk_store(delivery.context);
  JSCValue* result = jsc_value_object_invoke_method(store, "set", G_TYPE_STRING, delivery.transfer.c_str(),
                                                    JSC_TYPE_VALUE, delivery.buffer, G_TYPE_NONE);
  if (result) g_object_unref(result);
  g_object_unref(store);
  if (std::string error = pending_exception(delivery.context); !error.empty()) return failure(error);
  return {true, delivery.size, {}};
}

gboolean deliver_part(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  // Asked again each turn: JavaScriptCore keeps the pointer only until its next call.
  gsize length = 0;
  auto* bytes = static_cast<guint8*>(jsc_value_array_buffer_get_data(delivery->buffer, &length));
  const guint64 part = std::min(kDeliveryPartBytes, delivery->size - delivery->done);
  Outcome outcome = length == delivery->size ? read_into(delivery->fd, bytes + delivery->done, part)
                                             : failure("buffer size mismatch");
  if (outcome.ok) {
    delivery->done += part;
    if (delivery->done < delivery->size) return G_SOURCE_CONTINUE;
    outcome = store_delivered(*delivery);
  }
  send_reply(delivery->message, outcome);
  return G_SOURCE_REMOVE;
}

// Starts filling a new buffer from `fd`; the reply goes out once it is full or has failed.
// Takes `fd`.
Outcome start_delivery(WebKitUserMessage* message, JSCContext* context, const char* transfer,
                       guint64 size, int fd) {
  // The buffer is allocated by JavaScript itself: wrapping foreign memory in an
  // ArrayBuffer aborts the web process ("Disabling Primitive gigacage is forbidden").
  JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE,
                                                static_cast<double>(size), G_TYPE_NONE);
  g_object_unref(constructor);
  std::string thrown = pending_exception(context);
  if (!buffer || !jsc_value_is_array_buffer(buffer)) {
    if (buffer) g_object_unref(buffer);
    close(fd);
    return failure("cannot allocate " + std::to_string(size) + " bytes in the page" +
                   (thrown.empty() ? "" : ": " + thrown));
  }
  auto* delivery = new Delivery{WEBKIT_USER_MESSAGE(g_object_ref(message)),
                                JSC_CONTEXT(g_object_ref(context)), buffer, transfer, size, fd};
  // Below the page's own work (input, timers, rendering), which thus runs between parts.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, deliver_part, delivery,
                  [](gpointer p) { delete static_cast<Delivery*>(p); });
  return {true, 0, {}};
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
    const int taken = std::exchange(fd.fd, -1);
    outcome = start_delivery(message, context, transfer, size, taken);
    g_object_unref(context);
    // Started: the delivery replies when it is done.
    if (outcome.ok) return TRUE;
    send_reply(message, outcome);
    return TRUE;
  } else if (name == "kest.bulk.collect" && params &&
             g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
    const char* transfer = nullptr;
    g_variant_get(params, "(&s)", &transfer);
    outcome = collect(context, transfer, fd.fd);
  }
  g_object_unref(context);
  send_reply(message, outcome);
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
