// The names that cross between the host and its pages: the embedded bridge
// script and the editor spell exactly the names of the host's table, so a
// renamed header, command or function fails here, not in a window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "protocol.hpp"

namespace vellumo::shell {
// Only declared here; the test checks the script text the shell embeds.
extern const std::string_view bridge_script;
}

namespace vellumo {
namespace {

std::string source_file(const std::string& path) {
  // Paths are relative to VELLUMO_SOURCE_DIR. A missing file fails this expectation and gives
  // empty text, so the checks that use it fail as well.
  std::ifstream in(std::string(VELLUMO_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every first group of `pattern` in `text`.
std::set<std::string> found(const std::string& text, const std::string& pattern) {
  std::set<std::string> names;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
    // Only group 1 of each match is kept, in a set, so repeated names collapse and their order is
    // lost.
    names.insert((*it)[1]);
  }
  return names;
}

template <class Names>
std::set<std::string> set_of(const Names& names) {
  return std::set<std::string>(names.begin(), names.end());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of the object literal given to Object.defineProperty(window, name, ...).
std::string global_object(const std::string& script, std::string_view name) {
  const std::size_t start = script.find("defineProperty(window, '" + std::string(name) + "'");
  if (start == std::string::npos) return {};
  // The slice runs from the defineProperty call to the next "enumerable:". If none follows, find
  // gives npos and substr takes the rest of the script.
  return script.substr(start, script.find("enumerable:", start) - start);
}

TEST(Protocol, TheBridgeScriptSpeaksTheHostsNames) {
  const std::string bridge(shell::bridge_script);

  // Equality of the sets checks both ways: each header the script spells is in the host's table,
  // and each table entry appears in the script.
  EXPECT_EQ(found(bridge, "'(x-vellumo-[a-z-]+)'"), set_of(protocol::bridge_headers));
  for (const auto& header : protocol::bridge_headers) EXPECT_TRUE(header.starts_with(protocol::bridge_header_prefix));
  EXPECT_EQ(found(bridge, "'x-vellumo-body'[,:] *'([a-z]+)'"), set_of(protocol::body_kinds));

  EXPECT_TRUE(contains(bridge, "'" + std::string(protocol::ipc_origin) + "/'")) << "calls go to the ipc origin";
  for (const auto call : {protocol::shell_chunk, protocol::shell_open_url}) {
    // The script spells the path without the first character of shell_path, followed by the call
    // name, all in single quotes.
    EXPECT_TRUE(contains(bridge, "'" + std::string(protocol::shell_path.substr(1)) + std::string(call) + "'")) << call;
  }

  EXPECT_FALSE(global_object(bridge, protocol::page_bridge).empty());
  const std::string shell = global_object(bridge, protocol::page_shell);
  // The pattern takes any identifier followed by a parameter list and an opening brace, which also
  // catches control keywords; those are erased next.
  std::set<std::string> methods = found(shell, R"(\b([A-Za-z]\w*)\([^()]*\) *\{)");
  for (const char* keyword : {"if", "for", "while", "switch", "catch", "function"}) methods.erase(keyword);
  EXPECT_EQ(methods, set_of(protocol::shell_functions)) << "the functions the shell calls in the page";
}

TEST(Protocol, TheEditorSpeaksTheHostsNames) {
  const std::string host = source_file("web/editor/host.js");
  EXPECT_EQ(found(host, R"(invoke\('([a-z_]+)')"), set_of(protocol::commands));
  // The editor's only quoted header starting with x- must be the file-name header.
  EXPECT_EQ(found(host, "'(x-[a-z-]+)'"), std::set<std::string>{std::string(protocol::header_file_name)});
  EXPECT_TRUE(contains(host, "window." + std::string(protocol::page_bridge)));
  EXPECT_TRUE(contains(host, "'" + std::string(protocol::preview_scheme) + "'"));

  const std::string close_guard = source_file("web/editor/close-guard.js");
  EXPECT_TRUE(contains(close_guard, "window." + std::string(protocol::page_request_close) + " = "));
}

TEST(Protocol, TheScriptsTheHostRunsCallThoseNames) {
  // shell_call puts the argument text unchanged into an awaited call on the page's shell object
  // and returns its result.
  EXPECT_EQ(protocol::shell_call(protocol::shell_pick, "7, true"), "return await window.__VELLUMO_SHELL__.pick(7, true);");
  EXPECT_EQ(protocol::close_question(),
            "return typeof window.vellumoRequestClose === 'function' ? window.vellumoRequestClose() : true;");
  EXPECT_EQ(protocol::header_content_security_policy, "Content-Security-Policy");
}

}  // namespace
}  // namespace vellumo
