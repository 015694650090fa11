#pragma once
// The native save dialog behind save_flipbook.
#include <memory>

#include "save.hpp"

namespace vellumo::shell {

// Shows a GTK save dialog on the UI thread while the calling worker waits for
// the answer. Never call ask() on the UI thread.
std::shared_ptr<SaveDialog> gtk_save_dialog();

}  // namespace vellumo::shell
