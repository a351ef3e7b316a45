#pragma once
// Owning handles for GLib, GObject and the libraries built on them (GTK,
// WebKit, libsoup), so every reference, allocation and error is released on
// every path, and a guard that keeps exceptions inside C callbacks. Every
// room that calls GLib uses them; they keep the platform's namespace, where
// most of their users are.
#include <glib-object.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace qm::platform {

// A deleter that calls `Free` (g_free, g_object_unref, g_bytes_unref, ...).
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const noexcept {
    if (p) Free(p);
  }
};

template <class T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

// One strong reference to a GObject.
template <class T>
using GObjectPtr = Owned<T, g_object_unref>;

// A GObject whose floating reference (widgets, filters) is sunk at once, so
// this handle holds a real reference whether or not a parent takes one later.
template <class T>
GObjectPtr<T> sink(T* object) {
  if (object) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

using GCharPtr = Owned<gchar, g_free>;
using GBytesPtr = Owned<GBytes, g_bytes_unref>;
using GErrorPtr = Owned<GError, g_error_free>;
using GUriPtr = Owned<GUri, g_uri_unref>;

// The GError out-parameter of a GLib call, freed when it goes out of scope:
//   GErrorOut err; if (!g_call(..., err.out())) use(err.message());
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ && error_->message ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

// Runs `fn` where a C library called us: an exception never unwinds into C
// code. False when `fn` ended by an exception (reported on stderr).
template <class F>
bool guarded(F&& fn) noexcept {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "A window callback failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "A window callback failed.\n");
  }
  return false;
}

}  // namespace qm::platform
