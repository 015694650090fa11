#pragma once
// The preview scheme: every request answers with the book under preview.
#include <webkit2/webkit2.h>

#include "preview_store.hpp"

namespace vellumo::shell {

// Registers the scheme on `context`; `store` must outlive it. UI thread.
void register_preview_scheme(WebKitWebContext* context, PreviewStore& store);

}  // namespace vellumo::shell
