#pragma once
// Every WebKitGTK version check of the shell lives here, so the rest of the
// code is written against one API.
#include <webkit2/webkit2.h>

// Custom-scheme requests expose method, headers and body since 2.36, and
// call_async_javascript_function arrived in 2.40; the shell needs both.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "Vellumo needs WebKitGTK 2.40 or newer"
#endif

namespace vellumo::shell::compat {

// A per-user profile (site storage and cache) in the given folders.
inline WebKitWebsiteDataManager* new_data_manager(const char* data_dir, const char* cache_dir) {
  return webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory",
                                         cache_dir, nullptr);
}

// Calls `body` as the body of an async function in the page's main world and
// hands the awaited result to `callback` (finish with call_js_finish).
inline void call_js(WebKitWebView* view, const char* body, GAsyncReadyCallback callback,
                    gpointer user_data) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr,
                                                 nullptr, callback, user_data);
}

// The same, stopped early (with an error) when `cancellable` is cancelled.
inline void call_js(WebKitWebView* view, const char* body, GCancellable* cancellable,
                    GAsyncReadyCallback callback, gpointer user_data) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr,
                                                 cancellable, callback, user_data);
}

inline JSCValue* call_js_finish(WebKitWebView* view, GAsyncResult* result, GError** error) {
  return webkit_web_view_call_async_javascript_function_finish(view, result, error);
}

}  // namespace vellumo::shell::compat
