/*
 * Checks the content security policy the host builds from its table of served files. directives_of
 * splits a policy into a name-to-value map and fails on a repeated name. Fixture files pin every
 * directive, including script-src's hashes of each script in path order. For the generated table,
 * the hashes are checked against the decompressed served bytes, and the page at "/" must carry the
 * same policy.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "config.hpp"
#include "csp.hpp"
#include "fixtures.hpp"

namespace vellumo {
namespace {

using test::bytes_of;

// "name a b; name c" -> {name: "a b", ...}, failing on a repeated name.
std::map<std::string, std::string> directives_of(const std::string& policy) {
  std::map<std::string, std::string> directives;
  std::size_t start = 0;
  // `<=` lets the last directive after the final "; " be read. For "a b; c", the first pass reads
  // "a b" and sets start to 5. The second finds no separator, reads "c" and sets start to 8, past
  // the size of 6, which ends the loop.
  while (start <= policy.size()) {
    auto end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    const std::string directive = policy.substr(start, end - start);
    const auto space = directive.find(' ');
    const std::string name = directive.substr(0, space);
    EXPECT_TRUE(directives.emplace(name, space == std::string::npos ? "" : directive.substr(space + 1)).second)
        << "repeated " << name;
    start = end + 2;
  }
  return directives;
}

TEST(ContentSecurityPolicy, DirectivesAndScriptHashesInPathOrder) {
  const test::ServedFixture fixture({
      {"/index.html", bytes_of("<html>")},
      {"/assets/splash-1.js", bytes_of("splash")},
      {"/assets/licenses-1.js", bytes_of("licenses")},
      {"/assets/pdf.worker.min-1.mjs", bytes_of("worker")},
      {"/assets/main-1.css", bytes_of("css")},
  });
  const auto policy = content_security_policy(fixture.table());
  const auto directives = directives_of(policy);

  const std::map<std::string, std::string> expected = {
      {"default-src", "'self'"},
      {"base-uri", "'none'"},
      {"connect-src", "ipc: ipc://localhost"},
      {"font-src", "'self'"},
      {"frame-src", "preview: preview://localhost"},
      {"img-src", "'self' data: blob:"},
      {"media-src", "'self' data: blob:"},
      {"object-src", "'none'"},
      {"script-src", "'self' 'wasm-unsafe-eval' 'sha256-" + test::sha256_base64(bytes_of("licenses")) +
                         "' 'sha256-" + test::sha256_base64(bytes_of("worker")) + "' 'sha256-" +
                         test::sha256_base64(bytes_of("splash")) + "'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"worker-src", "'self' blob:"},
  };
  EXPECT_EQ(directives, expected) << policy;
}

// The policy the host really sends names every script it really serves.
TEST(ContentSecurityPolicy, GeneratedTableHashesMatchTheServedBytes) {
  const ServedTable table = served_files();
  const auto directives = directives_of(content_security_policy(table));
  const std::string& scripts = directives.at("script-src");

  std::string expected = "'self' 'wasm-unsafe-eval'";
  // Each .js or .mjs file is hashed over its decompressed bytes, since those are what the page
  // runs. The hashes are taken in table order.
  for (const auto& file : table) {
    if (!file.path.ends_with(".js") && !file.path.ends_with(".mjs")) continue;
    auto bytes = decompress(file);
    ASSERT_TRUE(bytes);
    expected += " 'sha256-" + test::sha256_base64(bytes.value()) + "'";
  }
  EXPECT_EQ(scripts, expected);
  EXPECT_EQ(directives.at("style-src"), "'self' 'unsafe-inline'");
  // The HTML pages carry this very policy.
  EXPECT_EQ(serve(table, "/").value().content_security_policy, content_security_policy(table));
}

}  // namespace
}  // namespace vellumo
