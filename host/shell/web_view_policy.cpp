#include "web_view_policy.hpp"

#include <string>

#include "events.hpp"
#include "glib_handle.hpp"
#include "navigation_rule.hpp"

namespace vellumo::shell {
namespace {

NavigationRule& rule_of(WebKitWebView* view) {
  return *static_cast<NavigationRule*>(g_object_get_data(G_OBJECT(view), "vellumo-navigation"));
}

void refuse(WebKitPolicyDecision* decision, const char* uri, const char* frame) {
  emit_event("navigation-refused", {{"uri", uri ? uri : ""}, {"frame", frame}});
  webkit_policy_decision_ignore(decision);
}

// A navigation is checked twice: when it is asked for, WebKitGTK does not
// say for which frame, so either of the window's rules must allow it; when
// its response arrives, the frame is known and its own rule decides, before
// anything of the old document is lost.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  const NavigationRule& rule = rule_of(view);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    const bool main = webkit_response_policy_decision_is_main_frame_main_resource(response);
    if (rule.allows(main ? Frame::main : Frame::sub, uri ? uri : "")) return FALSE;
    refuse(decision, uri, main ? "main" : "sub");
    return TRUE;
  }
  // New windows are never opened; links meant for them go to the URL opener
  // through the bridge.
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      rule.allows(Frame::unknown, uri ? uri : "")) {
    return FALSE;
  }
  refuse(decision, uri, type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? "unknown" : "new window");
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  rule_of(view).committed(uri ? uri : "");
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Back, forward, reload and "open in new window" would break the editor;
// editing and copying stay.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  GHandle<GList> items(g_list_copy(webkit_context_menu_get_items(menu)));
  for (GList* node = items.get(); node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        webkit_context_menu_remove(menu, item);
        break;
      default:
        break;
    }
  }
  // A menu left with only separators is not worth showing.
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    if (!webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(node->data))) return FALSE;
  }
  return TRUE;
}

// The table turns page zoom off; should anything zoom the page, it goes back.
void on_zoom(GObject* object, GParamSpec*, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(object);
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

}  // namespace

void apply_web_view_policy(WebKitWebView* view, const config::WindowSpec& row) {
  g_object_set_data_full(G_OBJECT(view), "vellumo-navigation", new NavigationRule(std::string(row.label)),
                         [](gpointer data) { delete static_cast<NavigationRule*>(data); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  if (!row.zoom_shortcuts) g_signal_connect(view, "notify::zoom-level", G_CALLBACK(on_zoom), nullptr);
}

void navigation_page_lost(WebKitWebView* view) { rule_of(view).page_lost(); }

}  // namespace vellumo::shell
