#pragma once
// Work handed to the main thread, which owns every GTK and WebKit object.
#include <glib.h>

#include <functional>
#include <future>
#include <utility>

#include "base/glib_ptr.h"

namespace qm::platform {

// Runs `fn` on the main thread and waits for it; runs it at once when called
// there already.
inline void run_on_main(const std::function<void()>& fn) {
  if (g_main_context_is_owner(g_main_context_default())) {
    fn();
    return;
  }
  struct Call {
    const std::function<void()>* fn;
    std::promise<void> done;
  } call{&fn, {}};
  auto finished = call.done.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer p) -> gboolean {
        auto* c = static_cast<Call*>(p);
        guarded([c] { (*c->fn)(); });
        c->done.set_value();
        return G_SOURCE_REMOVE;
      },
      &call);
  finished.wait();
}

// Queues `fn` (which may own move-only handles) for the main thread without
// waiting; it is destroyed there once it has run.
template <class F>
void post_to_main(F fn) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        guarded([p] { (*static_cast<F*>(p))(); });
        return G_SOURCE_REMOVE;
      },
      new F(std::move(fn)), [](gpointer p) { delete static_cast<F*>(p); });
}

}  // namespace qm::platform
