#pragma once
// Closing the main window while the editor may hold unsaved pages: the host
// asks the page, which shows its own confirmation when it has something to
// lose and later calls close_window itself.
#include <chrono>
#include <optional>
#include <string_view>

#include "command.hpp"

namespace vellumo {

// A page that has not answered by then is hung or gone.
inline constexpr std::chrono::milliseconds close_answer_wait{3000};

// Whether the window closes now. Only an answer of false keeps it open: the
// page has asked the user. No answer (a failed evaluation, a page that did
// not answer in time) closes it, so a broken page never traps the user.
bool closes_on(const std::optional<Json>& answer);

}  // namespace vellumo
