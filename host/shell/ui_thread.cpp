#include "ui_thread.hpp"

#include <thread>
#include <utility>

#include <glib.h>

namespace vellumo::shell {
namespace {

std::thread::id ui_thread_id;

gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_ui_thread() { ui_thread_id = std::this_thread::get_id(); }

bool on_ui_thread() { return std::this_thread::get_id() == ui_thread_id; }

void post_to_ui(std::function<void()> work) {
  // Idle sources of one priority are dispatched in the order they were added,
  // which keeps window requests in the order they were made.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)),
                  free_posted);
}

void run_on_ui(std::function<void()> work) {
  if (on_ui_thread()) {
    work();
  } else {
    post_to_ui(std::move(work));
  }
}

}  // namespace vellumo::shell
