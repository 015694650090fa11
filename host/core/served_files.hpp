#pragma once
// The web files the host serves under app://localhost, stored Brotli
// compressed inside the program, and the serving algorithm.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "command.hpp"
#include "result.hpp"
#include "scheme_response.hpp"
#include "served_table.hpp"

namespace vellumo {

// A file answer: always status 200; content_security_policy is empty for
// anything but HTML documents.
struct ServedResponse {
  int status = 200;
  std::string path;                 // the served file's path after fallbacks
  std::string content_type;
  std::string content_security_policy;
  Bytes body;
};

// The file for `path` (a URL path, optionally with a query or fragment; "" or
// "/" is the bare origin). Falls back to path + ".html", path + "/index.html",
// then "/index.html". Fails (never crashes) when nothing matches at all or a
// stored blob does not decompress to its recorded size. Thread-safe.
Result<ServedResponse> serve(ServedTable table, std::string_view path);

// The answer for the app scheme: the content type, and the policy header on
// HTML documents.
SchemeResponse to_scheme_response(ServedResponse file);

// Decompresses one stored file. Exposed for tests and benchmarks.
Result<Bytes> decompress(const ServedFile& file);

// "image/png" etc. by signature first, then by the path's extension.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace vellumo
