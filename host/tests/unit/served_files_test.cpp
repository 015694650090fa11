/*
 * Tests serve, which looks a request path up in a ServedTable of compressed files and falls back
 * to an .html page or /index.html. It reports the content type and gives pages a
 * Content-Security-Policy. ServedFixture builds such a table from plain bytes for the first tests.
 * These cover path fallbacks, content types decided from bytes before the extension, byte-exact
 * bodies, failure on damaged entries and how to_scheme_response maps the policy to headers. The
 * last test checks the generated table from served_files(): sorted unique paths, whole
 * decompression, and scripts carrying the SHA-256 base64 digest of their served bytes.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "served_files.hpp"

namespace vellumo {
namespace {

using test::bytes_of;

// Header bytes that content sniffing must recognise; the .bin entry reuses png_bytes to show they
// outrank the extension.
const Bytes png_bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
const Bytes ico_bytes = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 16, 16};

test::ServedFixture site() {
  return test::ServedFixture({
      {"/index.html", bytes_of("<!doctype html><title>editor</title>")},
      {"/splash.html", bytes_of("<!doctype html><title>splash</title>")},
      {"/docs/index.html", bytes_of("<!doctype html><title>docs</title>")},
      {"/assets/main-abc.js", bytes_of("export const main = 1;")},
      {"/assets/main-abc.css", bytes_of("body{}")},
      {"/assets/pdf.worker.min-abc.mjs", bytes_of("self.onmessage = () => {};")},
      {"/favicon.ico", ico_bytes},
      {"/favicon-16.png", png_bytes},
      // Content decides before the name does.
      {"/assets/symbol-abc.bin", png_bytes},
      {"/assets/empty-abc.txt", {}},
  });
}

struct ServeCase {
  const char* request;
  const char* served;
  const char* content_type;
  bool with_policy;
};

TEST(Serve, FallbacksAndContentTypes) {
  // Query and fragment are dropped, an extensionless path tries .html and then /index.html under
  // it, and unknown or folder paths fall back to /index.html with status 200; only HTML answers
  // carry a policy.
  const ServeCase cases[] = {
      {"", "/index.html", "text/html", true},
      {"/", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/splash", "/splash.html", "text/html", true},
      {"/splash.html?v=1#top", "/splash.html", "text/html", true},
      {"/splash#x", "/splash.html", "text/html", true},
      {"/docs", "/docs/index.html", "text/html", true},
      {"/nothing.png", "/index.html", "text/html", true},
      {"/assets/", "/index.html", "text/html", true},
      {"/assets/main-abc.js", "/assets/main-abc.js", "text/javascript", false},
      {"/assets/pdf.worker.min-abc.mjs", "/assets/pdf.worker.min-abc.mjs", "text/javascript", false},
      {"/assets/main-abc.css", "/assets/main-abc.css", "text/css", false},
      {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon", false},
      {"/favicon-16.png", "/favicon-16.png", "image/png", false},
      {"/assets/symbol-abc.bin", "/assets/symbol-abc.bin", "image/png", false},
      {"/assets/empty-abc.txt", "/assets/empty-abc.txt", "text/plain", false},
  };
  const auto fixture = site();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto response = serve(fixture.table(), c.request);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response.value().status, 200);
    EXPECT_EQ(response.value().path, c.served);
    EXPECT_EQ(response.value().content_type, c.content_type);
    EXPECT_EQ(!response.value().content_security_policy.empty(), c.with_policy);
    // The policy goes under the one header name browsers enforce (not, say,
    // its report-only twin); other files get no header at all.
    const std::string policy = response.value().content_security_policy;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The expected headers reuse the response's own policy string, so the check covers the header
    // name and that nothing else is added, not the policy text.
    const Headers expected = c.with_policy ? Headers{{"Content-Security-Policy", policy}} : Headers{};
    EXPECT_EQ(to_scheme_response(std::move(response).value()).headers, expected);
  }
}

TEST(Serve, BodyIsTheStoredFileByteForByte) {
  const auto fixture = site();
  auto response = serve(fixture.table(), "/splash");
  ASSERT_TRUE(response);
  EXPECT_EQ(response.value().body, bytes_of("<!doctype html><title>splash</title>"));
  auto icon = serve(fixture.table(), "/favicon.ico");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon.value().body, ico_bytes);
}

TEST(Serve, DamagedBlobsFailCleanly) {
  auto fixture = site();
  const Bytes garbage = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22, 0x33};
  // A reference into the fixture's rows, so assigning to it changes what table() serves.
  auto& splash = *std::find_if(fixture.rows().begin(), fixture.rows().end(),
                               [](const ServedFile& f) { return f.path == "/splash.html"; });
  // The copy supplies the parts for each damaged variant and restores the row afterwards.
  const ServedFile original = splash;

  struct Damage {
    const char* what;
    ServedFile file;
  };
  // A recorded size off by one in either direction must fail, so decompression must produce
  // exactly the recorded length; a zero-length or halved blob must fail too.
  const Damage damages[] = {
      {"not brotli", {original.path, garbage.data(), garbage.size(), original.size, ""}},
      {"truncated", {original.path, original.compressed, original.compressed_size / 2, original.size, ""}},
      {"shorter than recorded", {original.path, original.compressed, original.compressed_size, original.size + 1, ""}},
      {"longer than recorded", {original.path, original.compressed, original.compressed_size, original.size - 1, ""}},
      {"empty", {original.path, original.compressed, 0, original.size, ""}},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    splash = damage.file;
    auto response = serve(fixture.table(), "/splash.html");
    ASSERT_FALSE(response);
    // Each error must name the path that failed.
    EXPECT_NE(response.error().find("/splash.html"), std::string::npos) << response.error();
  }
  splash = original;
  // Serving again after the restore shows each failure came from the damage alone.
  EXPECT_TRUE(serve(fixture.table(), "/splash.html"));
}

TEST(Serve, NothingToFallBackToIsAnError) {
  const test::ServedFixture fixture({{"/splash.html", bytes_of("s")}});
  // With no /index.html the fallback fails instead of answering another page, and an empty table
  // fails even for an exact name.
  EXPECT_FALSE(serve(fixture.table(), "/"));
  EXPECT_FALSE(serve(ServedTable{}, "/index.html"));
}

// The table built from build/web: it must hold both pages, decompress whole,
// and carry the digest of each script as served.
TEST(GeneratedTable, EveryFileDecompressesAndScriptsCarryTheirDigest) {
  const ServedTable table = served_files();
  ASSERT_FALSE(table.empty());
  int scripts = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& file = table[i];
    SCOPED_TRACE(std::string(file.path));
    if (i > 0) {
      // Strict ordering of neighbours proves both sorted order and no duplicates.
      EXPECT_LT(table[i - 1].path, file.path) << "paths must be sorted and unique";
    }
    auto bytes = decompress(file);
    ASSERT_TRUE(bytes) << bytes.error();
    const bool script = file.path.ends_with(".js") || file.path.ends_with(".mjs");
    if (script) {
      ++scripts;
      // The digest is of the decompressed bytes, i.e. the script as served.
      EXPECT_EQ(file.script_sha256, test::sha256_base64(bytes.value()));
      EXPECT_EQ(content_type_for(file.path, bytes.value()), "text/javascript");
    } else {
      EXPECT_TRUE(file.script_sha256.empty());
    }
    // The real icons must be what their names say, since the type comes from their bytes.
    if (file.path.ends_with(".png")) {
      EXPECT_EQ(content_type_for(file.path, bytes.value()), "image/png");
    }
    if (file.path.ends_with(".ico")) {
      EXPECT_EQ(content_type_for(file.path, bytes.value()), "image/vnd.microsoft.icon");
    }
  }
  EXPECT_GT(scripts, 0);

  // Both real pages must be served as HTML with a policy.
  for (const char* page : {"/", "/splash"}) {
    auto response = serve(table, page);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response.value().content_type, "text/html");
    EXPECT_FALSE(response.value().content_security_policy.empty());
  }
  EXPECT_EQ(serve(table, "/").value().path, "/index.html");
  EXPECT_EQ(serve(table, "/splash").value().path, "/splash.html");
  EXPECT_EQ(serve(table, "/nothing.png").value().path, "/index.html");
}

}  // namespace
}  // namespace vellumo
