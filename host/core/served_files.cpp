/*
 * Serves the embedded web files. serve drops any query or fragment, looks the path up in the
 * sorted table with fallbacks, decompresses the Brotli blob and checks it against its recorded
 * size, picks a content type by signature then extension, and adds the content security policy to
 * HTML. to_scheme_response then moves the body into the shared buffer the shell hands on.
 */
#include "served_files.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <brotli/decode.h>

#include "csp.hpp"
#include "protocol.hpp"

namespace vellumo {

namespace {

// Binary search relies on the table being sorted by path in byte order; lower_bound gives the
// first entry not below path, so only an exact match counts.
const ServedFile* find(ServedTable table, std::string_view path) {
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const ServedFile& file, std::string_view p) { return file.path < p; });
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

Result<Bytes> decompress(const ServedFile& file) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return Result<Bytes>::fail("out of memory");

  // One spare byte so a stream longer than recorded shows up as "more output".
  Bytes out(file.size + 1);
  std::size_t available_in = file.compressed_size;
  const std::uint8_t* next_in = file.compressed;
  std::size_t available_out = out.size();
  std::uint8_t* next_out = out.data();
  // One call with all the input is enough because the output already has room for the recorded
  // size; a longer stream cannot report success with exactly that size.
  const BrotliDecoderResult result =
      BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
  // The error code is read from the state, so it must be taken before the state is destroyed.
  const std::string reason = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
  BrotliDecoderDestroyInstance(state);

  const std::size_t produced = out.size() - available_out;
  // Success alone is not enough: a 100-byte record whose stream yields 90 bytes gives produced 90
  // and fails, as does leftover input.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || produced != file.size || available_in != 0) {
    // Only a decoder error gives Brotli's reason; a stream that decodes but has the wrong length
    // is reported as a size mismatch.
    std::string detail = result == BROTLI_DECODER_RESULT_ERROR ? reason : "size does not match";
    return Result<Bytes>::fail("stored file " + std::string(file.path) + " is damaged: " + detail);
  }
  out.resize(produced);
  return Result<Bytes>::ok(std::move(out));
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::array<std::uint8_t, 4> ico{0x00, 0x00, 0x01, 0x00};
  auto starts = [&](std::span<const std::uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
  };
  // Signatures win over the extension, so PNG bytes stored under another name still go out as
  // image/png.
  if (starts(png)) return "image/png";
  if (starts(ico)) return "image/vnd.microsoft.icon";

  struct Extension {
    std::string_view suffix, type;
  };
  // The first four are the types the pages rely on; the rest cover what a
  // web build may add so nothing is served as an unknown type.
  static constexpr Extension by_extension[] = {
      {".html", "text/html"},      {".js", "text/javascript"},
      {".mjs", "text/javascript"}, {".css", "text/css"},
      {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},       {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},     {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},    {".woff", "font/woff"},
      {".txt", "text/plain"},      {".webmanifest", "application/manifest+json"},
      {".mp3", "audio/mpeg"},      {".wasm", "application/wasm"},
  };
  // Suffixes match case-sensitively; none of them ends another, so their order does not change the
  // result.
  for (const auto& [suffix, type] : by_extension) {
    if (ends_with(path, suffix)) return std::string(type);
  }
  return "application/octet-stream";
}

Result<ServedResponse> serve(ServedTable table, std::string_view path) {
  // A query or fragment never selects another file: "/a.js?v=2" looks up "/a.js".
  path = path.substr(0, path.find_first_of("?#"));
  std::string wanted = path.empty() || path == "/" ? "/index.html" : std::string(path);
  if (wanted.front() != '/') wanted.insert(wanted.begin(), '/');

  const ServedFile* file = find(table, wanted);
  if (!file) file = find(table, wanted + ".html");
  if (!file) file = find(table, wanted + "/index.html");
  // Any unknown path ends at /index.html; serving fails only when even that is absent.
  if (!file) file = find(table, "/index.html");
  if (!file) return Result<ServedResponse>::fail("no served file for " + wanted);

  auto bytes = decompress(*file);
  if (!bytes) return Result<ServedResponse>::fail(bytes.error());

  ServedResponse response;
  response.path = std::string(file->path);
  response.content_type = content_type_for(file->path, bytes.value());
  if (response.content_type == "text/html") {
    response.content_security_policy = content_security_policy(table);
  }
  response.body = std::move(bytes).value();
  return Result<ServedResponse>::ok(std::move(response));
}

SchemeResponse to_scheme_response(ServedResponse file) {
  SchemeResponse response{file.status, std::move(file.content_type), {},
                          std::make_shared<const Bytes>(std::move(file.body))};
  // An empty policy sends no header.
  if (!file.content_security_policy.empty()) {
    response.headers.emplace_back(std::string(protocol::header_content_security_policy),
                                  std::move(file.content_security_policy));
  }
  return response;
}

}  // namespace vellumo
