// Owning references to GLib objects and values, so that every reference the
// program takes is released exactly once.
#pragma once

#include <glib-object.h>

#include <utility>

namespace support {

// Holds one strong reference to a GObject (or a subclass).
template <typename T>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller already owns (a "transfer full" return).
  static GRef Adopt(T* object) { return GRef(object); }
  // Adds a reference of its own ("transfer none" returns).
  static GRef Share(T* object) {
    if (object) g_object_ref(object);
    return GRef(object);
  }
  // Takes a floating reference as its own (GtkWidget and friends).
  static GRef Sink(T* object) {
    if (object) g_object_ref_sink(object);
    return GRef(object);
  }

  GRef(const GRef& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GRef(GRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GRef() { reset(); }

  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives the reference away to the caller.
  T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit GRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// One owned value that `Free` releases once: the reference or the memory
// a GLib call handed over ("transfer full").
template <typename T, void (*Free)(T*)>
class Owned {
 public:
  explicit Owned(T* value = nullptr) : value_(value) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  ~Owned() {
    if (value_) Free(value_);
  }
  T* get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  T* value_;
};

inline void FreeChars(gchar* text) { g_free(text); }

// A string allocated by GLib (g_free).
using GChars = Owned<gchar, FreeChars>;
// One reference to a GBytes (reference counted, but not a GObject).
using BytesRef = Owned<GBytes, g_bytes_unref>;

// A GError that frees itself; pass `out()` to GLib calls.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  ~GErrorPtr() { g_clear_error(&error_); }
  GError** out() { return &error_; }
  GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

// A signal connection that disconnects itself when the holder goes away.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = other.instance_;
      id_ = other.id_;
      if (instance_) {
        g_object_remove_weak_pointer(G_OBJECT(instance_), &other.instance_);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
      other.instance_ = nullptr;
      other.id_ = 0;
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }
  void disconnect() {
    if (instance_) {
      g_signal_handler_disconnect(instance_, id_);
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      instance_ = nullptr;
    }
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// A value kept with a GObject under `key`: deleted with the object, or when
// another is kept under the same key.
template <typename T>
T& KeepWith(gpointer object, const char* key, T value) {
  T* kept = new T(std::move(value));
  g_object_set_data_full(
      G_OBJECT(object), key, kept, +[](gpointer data) { delete static_cast<T*>(data); });
  return *kept;
}
// The value kept with `object` under `key`, or null.
template <typename T>
T* KeptWith(gpointer object, const char* key) {
  return static_cast<T*>(g_object_get_data(G_OBJECT(object), key));
}

}  // namespace support
