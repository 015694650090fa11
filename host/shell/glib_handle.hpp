#pragma once
// One owning handle for every GLib value the shell holds: each type says once
// how it is released (and, where it is reference-counted, how a reference is
// taken); the handle does the rest. A hand-written free is then the
// exception that needs a comment.
#include <utility>

#include <glib-object.h>
#include <webkit2/webkit2.h>

namespace vellumo::shell {

// GObjects and everything g_object_unref frees.
template <class T>
struct GLibRelease {
  static void release(T* value) { g_object_unref(value); }
  static T* reference(T* value) { return static_cast<T*>(g_object_ref(value)); }
};
// Text GLib allocated.
template <>
struct GLibRelease<gchar> {
  static void release(gchar* text) { g_free(text); }
};
// A NULL-terminated array of texts (strv).
template <>
struct GLibRelease<gchar*> {
  static void release(gchar** texts) { g_strfreev(texts); }
};
template <>
struct GLibRelease<GError> {
  static void release(GError* error) { g_error_free(error); }
};
template <>
struct GLibRelease<GBytes> {
  static void release(GBytes* bytes) { g_bytes_unref(bytes); }
  static GBytes* reference(GBytes* bytes) { return g_bytes_ref(bytes); }
};
template <>
struct GLibRelease<GUri> {
  static void release(GUri* uri) { g_uri_unref(uri); }
  static GUri* reference(GUri* uri) { return g_uri_ref(uri); }
};
// The list's own nodes; what they point to belongs to someone else.
template <>
struct GLibRelease<GList> {
  static void release(GList* list) { g_list_free(list); }
};
template <>
struct GLibRelease<WebKitUserScript> {
  static void release(WebKitUserScript* script) { webkit_user_script_unref(script); }
  static WebKitUserScript* reference(WebKitUserScript* script) { return webkit_user_script_ref(script); }
};

template <class T>
concept Referenced = requires(T* value) { GLibRelease<T>::reference(value); };

// Owns one T (one reference, for reference-counted types). Copies take a
// reference of their own, for types that have them.
template <class T>
class GHandle {
 public:
  GHandle() = default;
  // Takes over what the caller owns (a constructor's or getter's "transfer full" result).
  explicit GHandle(T* value) : value_(value) {}
  static GHandle adopt(T* value) { return GHandle(value); }
  // Takes a new reference of its own.
  static GHandle retain(T* value)
    requires Referenced<T>
  {
    return GHandle(value ? GLibRelease<T>::reference(value) : nullptr);
  }
  ~GHandle() { reset(); }
  GHandle(const GHandle& other)
    requires Referenced<T>
      : value_(other.value_ ? GLibRelease<T>::reference(other.value_) : nullptr) {}
  GHandle(GHandle&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  GHandle& operator=(GHandle other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }

  T* get() const { return value_; }
  T* operator->() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  void reset() {
    if (T* value = std::exchange(value_, nullptr)) GLibRelease<T>::release(value);
  }
  // Hands what it owns to a GLib call that takes it over.
  T* release() { return std::exchange(value_, nullptr); }
  // Where GLib wants a T** to fill (a GError**, an out text).
  T** out_ptr() {
    reset();
    return &value_;
  }

 private:
  T* value_ = nullptr;
};

template <class T>
GHandle<T> adopt(T* value) {
  return GHandle<T>::adopt(value);
}
template <class T>
GHandle<T> retain(T* value) {
  return GHandle<T>::retain(value);
}

template <class T>
using GObjectHandle = GHandle<T>;
using TextHandle = GHandle<gchar>;

// A GError the handle frees; pass out_ptr() where GLib wants a GError**.
class ErrorHandle : public GHandle<GError> {
 public:
  const char* message() const { return get() ? get()->message : ""; }
};

}  // namespace vellumo::shell
