#pragma once
// Answering a custom-scheme request from plain data. UI thread.
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "command.hpp"

namespace vellumo::shell {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// `content_type` is sent as the Content-Type header (none when empty);
// `headers` are added after it.
void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                    const HeaderList& headers, Bytes body);

}  // namespace vellumo::shell
