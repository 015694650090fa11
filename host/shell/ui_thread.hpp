#pragma once
// Hands work to the GTK user-interface thread. WebKit and GTK objects may only
// be touched there; commands and workers answer from other threads.
#include <functional>

namespace vellumo::shell {

// Records the calling thread as the UI thread. Call once, from main, before
// the event loop starts.
void mark_ui_thread();
bool on_ui_thread();

// Runs `work` on the UI thread: later, from an idle callback, even when called
// on the UI thread itself. Calls made from one thread run in the order made.
void post_to_ui(std::function<void()> work);

// Runs `work` at once when called on the UI thread, otherwise posts it.
void run_on_ui(std::function<void()> work);

}  // namespace vellumo::shell
