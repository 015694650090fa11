#include "request_body.hpp"

#include <algorithm>
#include <cstdint>

namespace vellumo {

namespace {

// Reads up to `size` bytes; nothing at the end of the stream, -1 on failure.
gssize read_some(GInputStream* stream, std::uint8_t* into, std::size_t size) {
  if (!stream) return 0;
  GError* error = nullptr;
  const gssize got = g_input_stream_read(stream, into, size, nullptr, &error);
  if (got < 0) g_error_free(error);
  return got;
}

}  // namespace

Result<void> read_stated_body_onto(GInputStream* stream, std::size_t stated, Bytes& body, std::size_t max) {
  if (stated > max) return Result<void>::fail("the request body is too large");
  constexpr std::size_t block = 256 * 1024;
  const std::size_t start = body.size();
  auto failed = [&](const char* error) {
    body.resize(start);
    return Result<void>::fail(error);
  };
  gssize got = 0;
  while (body.size() - start < stated) {
    const std::size_t have = body.size();
    body.resize(have + std::min(block, stated - (have - start)));
    got = read_some(stream, body.data() + have, body.size() - have);
    body.resize(have + static_cast<std::size_t>(std::max<gssize>(got, 0)));
    if (got <= 0) break;
  }
  if (got < 0) return failed("the request body could not be read");
  if (body.size() - start != stated) return failed("the request body does not match its stated length");
  // One byte past the stated length shows a body longer than stated; it is
  // read aside, so the body never outgrows the room set aside for it.
  std::uint8_t past = 0;
  const gssize beyond = read_some(stream, &past, 1);
  if (beyond < 0) return failed("the request body could not be read");
  if (beyond > 0) return failed("the request body does not match its stated length");
  return Result<void>::ok();
}

Result<Bytes> read_stated_body(GInputStream* stream, std::size_t stated, std::size_t max) {
  Bytes body;
  auto read = read_stated_body_onto(stream, stated, body, max);
  if (!read) return Result<Bytes>::fail(read.error());
  return Result<Bytes>::ok(std::move(body));
}

}  // namespace vellumo
