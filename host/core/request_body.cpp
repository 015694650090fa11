#include "request_body.hpp"

#include <algorithm>

namespace vellumo {

Result<Bytes> read_stated_body(GInputStream* stream, std::size_t stated, std::size_t max) {
  if (stated > max) return Result<Bytes>::fail("the request body is too large");
  constexpr std::size_t block = 256 * 1024;
  Bytes body;
  for (;;) {
    // One byte past the stated length shows a body longer than stated.
    const std::size_t want = std::min(block, stated + 1 - body.size());
    const std::size_t have = body.size();
    body.resize(have + want);
    GError* error = nullptr;
    const gssize got = stream ? g_input_stream_read(stream, body.data() + have, want, nullptr, &error) : 0;
    if (got < 0) {
      g_error_free(error);
      return Result<Bytes>::fail("the request body could not be read");
    }
    body.resize(have + static_cast<std::size_t>(got));
    if (got == 0 || body.size() > stated) break;
  }
  if (body.size() != stated) return Result<Bytes>::fail("the request body does not match its stated length");
  return Result<Bytes>::ok(std::move(body));
}

}  // namespace vellumo
