/*
 * Decides whether one window may navigate, tracking through committed() and page_lost() whether
 * its own page is in use. While it is, allows() lets the main frame move only to a fragment of
 * that page; before that, it allows the own page or, in main, the stopped page.
 */
#include "navigation_rule.hpp"

#include "config.hpp"
#include "protocol.hpp"

namespace vellumo {

namespace {

std::string_view without_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

bool framed_page(std::string_view uri) {
  const std::string origin = std::string(protocol::preview_origin) + "/";
  return uri.substr(0, origin.size()) == origin || uri == "about:blank" || uri == "about:srcdoc";
}

}  // namespace

bool NavigationRule::own_page(std::string_view uri) const {
  const std::string origin(protocol::app_origin);
  const std::string_view page = without_fragment(uri);
  if (window_ == config::main_label) return page == origin + "/" || page == origin + "/index.html";
  if (window_ == config::splash_label) return page == origin + "/splash.html";
  return false;
}

// Same-document navigation: the page's own address with a fragment, as
// location.hash or an in-page anchor asks for.
bool NavigationRule::fragment_of_page(std::string_view uri) const {
  // A "#" is required, so the bare page address, as a reload asks for, is refused while the page
  // is in use.
  return in_use_ && uri.find('#') != std::string_view::npos && without_fragment(uri) == page_;
}

bool NavigationRule::allows(Frame frame, std::string_view uri) const {
  const bool main_allowed =
      fragment_of_page(uri) ||
      (!in_use_ && (own_page(uri) || (window_ == config::main_label && without_fragment(uri) == stopped_page)));
  switch (frame) {
    case Frame::main: return main_allowed;
    case Frame::sub: return framed_page(uri);
    case Frame::unknown: return main_allowed || framed_page(uri);
  }
  return false;
}

void NavigationRule::committed(std::string_view uri) {
  in_use_ = own_page(uri);
  page_ = in_use_ ? std::string(without_fragment(uri)) : std::string();
}

}  // namespace vellumo
