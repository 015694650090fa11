#pragma once
// Owning handles for GLib objects: one unref per reference, in one place.
#include <memory>
#include <utility>

#include <glib-object.h>

namespace vellumo::shell {

// Holds one reference to a GObject (or anything g_object_unref frees).
template <class T>
class GObjectHandle {
 public:
  GObjectHandle() = default;
  // Takes over a reference the caller owns (a constructor's result).
  static GObjectHandle adopt(T* object) { return GObjectHandle(object); }
  // Takes a new reference of its own.
  static GObjectHandle retain(T* object) {
    if (object) g_object_ref(object);
    return GObjectHandle(object);
  }
  ~GObjectHandle() { reset(); }
  GObjectHandle(const GObjectHandle& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectHandle(GObjectHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectHandle& operator=(GObjectHandle other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (T* object = std::exchange(object_, nullptr)) g_object_unref(object);
  }

 private:
  explicit GObjectHandle(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <class T>
GObjectHandle<T> adopt(T* object) {
  return GObjectHandle<T>::adopt(object);
}
template <class T>
GObjectHandle<T> retain(T* object) {
  return GObjectHandle<T>::retain(object);
}

// Text GLib allocated (g_free).
struct GFree {
  void operator()(gpointer data) const { g_free(data); }
};
using TextHandle = std::unique_ptr<gchar, GFree>;

// A GError the handle frees; pass out_ptr() where GLib wants a GError**.
class ErrorHandle {
 public:
  ErrorHandle() = default;
  ~ErrorHandle() { g_clear_error(&error_); }
  ErrorHandle(const ErrorHandle&) = delete;
  ErrorHandle& operator=(const ErrorHandle&) = delete;
  GError** out_ptr() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

}  // namespace vellumo::shell
