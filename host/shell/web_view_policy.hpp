#pragma once
// What a web view of ours may do on its own: which pages it may show, no
// new windows, no page zoom, and a context menu without browser navigation.
#include <webkit2/webkit2.h>

#include "config.hpp"

namespace vellumo::shell {

void apply_web_view_policy(WebKitWebView* view, const config::WindowSpec& row);

// The view's page went with its web process: its own page may load again.
void navigation_page_lost(WebKitWebView* view);

}  // namespace vellumo::shell
