// Owning smart pointers for GLib and GObject handles: no bare unref in service code.
#pragma once

#include <glib-object.h>

#include <memory>

namespace kest::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes an extra reference to an object the caller does not own.
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const {
    if (bytes) g_bytes_unref(bytes);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GVariantUnref {
  void operator()(GVariant* value) const {
    if (value) g_variant_unref(value);
  }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

}  // namespace kest::gtk
