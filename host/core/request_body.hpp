#pragma once
// Reading a request body whose length the page has stated.
#include <cstddef>

#include <gio/gio.h>

#include "command.hpp"
#include "result.hpp"
#include "uploads.hpp"

namespace vellumo {

// The largest body one request may state, as for an upload in pieces.
inline constexpr std::size_t max_request_body = max_upload_bytes;

// Reads `stream` to its end onto the end of `body`, expecting exactly
// `stated` bytes; on failure `body` is as it was. The buffer grows with the
// bytes that really arrive (within room already set aside, it does not move),
// so a page stating more than it sends costs nothing. Blocking: call off the
// UI thread.
Result<void> read_stated_body_onto(GInputStream* stream, std::size_t stated, Bytes& body,
                                   std::size_t max = max_request_body);

// The same into a new buffer.
Result<Bytes> read_stated_body(GInputStream* stream, std::size_t stated, std::size_t max = max_request_body);

}  // namespace vellumo
