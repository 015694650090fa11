#include "navigation_rule.hpp"

#include <string>

#include "config.hpp"

namespace vellumo {

namespace {

std::string_view without_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

bool own_page(std::string_view window, std::string_view uri) {
  const std::string origin(config::app_origin);
  const std::string_view page = without_fragment(uri);
  if (window == config::main_label) return page == origin + "/" || page == origin + "/index.html";
  if (window == config::splash_label) return page == origin + "/splash.html";
  return false;
}

bool framed_page(std::string_view uri) {
  const std::string origin = std::string(config::preview_origin) + "/";
  return uri.substr(0, origin.size()) == origin || uri == "about:blank" || uri == "about:srcdoc";
}

}  // namespace

bool navigation_allowed(std::string_view window, Frame frame, std::string_view uri) {
  switch (frame) {
    case Frame::main: return own_page(window, uri);
    case Frame::sub: return framed_page(uri);
    case Frame::unknown: return own_page(window, uri) || framed_page(uri);
  }
  return false;
}

}  // namespace vellumo
