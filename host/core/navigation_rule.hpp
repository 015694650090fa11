#pragma once
// Which pages a window of ours may show. The editor holds the user's work
// in its page: anything that replaced it (a link in a previewed book aimed at
// the top frame, a dropped file, a stray reload) would lose that work.
#include <string_view>

namespace vellumo {

enum class Frame {
  main,     // the window's own page
  sub,      // a frame inside it (the preview)
  unknown,  // WebKit has not said which yet
};

// True when `window` (a window label) may load `uri` into `frame`:
//   - the main frame holds the window's own page only: the editor page
//     (app://localhost/ or /index.html) in "main", the splash page in
//     "splashscreen"; a fragment is allowed, a query or another path is not;
//   - frames hold the preview scheme only (or an empty about: document);
//   - before the frame is known, either of the two.
bool navigation_allowed(std::string_view window, Frame frame, std::string_view uri);

}  // namespace vellumo
