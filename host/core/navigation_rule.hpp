#pragma once
// Which pages a window of ours may show. The editor holds the user's work
// in its page: anything that replaced it (a link in a previewed book aimed at
// the top frame, a dropped file, a reload of the editor itself) would lose
// that work.
#include <string>
#include <string_view>

namespace vellumo {

enum class Frame {
  main,     // the window's own page
  sub,      // a frame inside it (the preview)
  unknown,  // WebKit has not said which yet
};

// Shown in the main window in place of an editor whose process ended.
inline constexpr std::string_view stopped_page = "app://localhost/stopped.html";

// The navigation rule of one window:
//   - its main frame loads the window's own page (app://localhost/ or
//     /index.html in "main", /splash.html in "splashscreen"; a fragment is
//     allowed, a query or another path is not), and only while no page is in
//     use there: once the own page has been committed, nothing replaces it,
//     not even the same page again. A move to a fragment of the page in use
//     (its own address with a #fragment) replaces nothing and is allowed.
//     Only after the page's process has ended may it load again (and "main"
//     may show the stopped page meanwhile);
//   - frames hold the preview scheme only (or an empty about: document);
//   - before the frame is known, what either rule allows.
class NavigationRule {
 public:
  explicit NavigationRule(std::string window) : window_(std::move(window)) {}

  bool allows(Frame frame, std::string_view uri) const;
  // A load of the main frame took effect.
  void committed(std::string_view uri);
  // The page's web process ended; its work is gone.
  void page_lost() { in_use_ = false; }
  bool page_in_use() const { return in_use_; }

 private:
  bool own_page(std::string_view uri) const;
  bool fragment_of_page(std::string_view uri) const;

  std::string window_;
  bool in_use_ = false;
  std::string page_;  // the page in use, without its fragment
};

}  // namespace vellumo
