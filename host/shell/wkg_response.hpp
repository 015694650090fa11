#pragma once
// Answering a custom-scheme request from plain data. UI thread.
#include <webkit2/webkit2.h>

#include "scheme_response.hpp"

namespace vellumo::shell {

// Sends `response`; its body moves into WebKit without another copy.
void finish_request(WebKitURISchemeRequest* request, SchemeResponse response);

}  // namespace vellumo::shell
