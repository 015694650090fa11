/*
 * Tests the host's command dispatch against FakeServices, which record window requests, preview
 * contents and dialog questions. Each call is built by make_call with a name and either a JSON or
 * a raw byte body, and its answer is read back through a recording responder. The tests cover
 * exact name matching, raw-body checking, window commands and a throwing window request. Single
 * delivery from concurrent answers, closes_on's reading of a close answer and case-insensitive
 * header lookup are checked too.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "close_request.hpp"
#include "command.hpp"
#include "fixtures.hpp"

namespace vellumo {
namespace {

using test::bytes_of;
using test::make_call;

// Names match byte for byte, so a change of case, a surrounding space, a hyphen or an empty name
// is not taken. open_url is not among the host's own names and is left to the shell.
TEST(Dispatch, TakesOnlyTheHostsOwnNamesExactly) {
  struct NameCase {
    const char* name;
    bool taken;
  };
  const NameCase cases[] = {
      {"startup_done", true}, {"set_preview", true},  {"save_flipbook", true},
      {"close_window", true}, {"Close_Window", false},
      {"Set_Preview", false}, {"set_preview ", false}, {" set_preview", false},
      {"STARTUP_DONE", false}, {"set-preview", false},  {"", false},
      {"open_url", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeServices services;
    auto context = services.context();
    auto call = make_call(c.name, bytes_of("<html>"));
    EXPECT_EQ(dispatch_command(call.request, context), c.taken);
    if (c.taken) {
      EXPECT_TRUE(call.responder->wait());  // save_flipbook answers from its worker
    } else {
      // A call the host does not take is left to the shell untouched.
      EXPECT_EQ(call.responder->deliveries(), 0);
      EXPECT_TRUE(services.windows.requests().empty());
      EXPECT_TRUE(services.store.snapshot()->empty());
      EXPECT_TRUE(services.dialog.asked().empty());
    }
  }
}

// raw_body accepts any Bytes, even empty ones. It refuses every JSON value, including null and an
// empty object, with the same text.
TEST(RawBody, CopiesBytesAndRefusesEveryJsonKind) {
  auto bytes = make_call("x", bytes_of("abc"));
  auto copy = raw_body(bytes.request);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy.value(), bytes_of("abc"));
  EXPECT_TRUE(raw_body(make_call("x", Bytes{}).request)) << "an empty raw body is still raw";

  const Json kinds[] = {Json::object(), Json{{"a", 1}}, Json::array(), "text", 42, 1.5, true, nullptr};
  for (const auto& kind : kinds) {
    auto result = raw_body(make_call("x", kind).request);
    ASSERT_FALSE(result) << kind.dump();
    EXPECT_EQ(result.error(), "expected a raw body");
  }
}

// The refusal comes back as a rejected answer carrying the plain text. It arrives before the save
// dialog is ever asked.
TEST(Dispatch, RawBodyCommandsRejectJsonWithThePlainText) {
  for (const char* name : {"set_preview", "save_flipbook"}) {
    SCOPED_TRACE(name);
    test::FakeServices services;
    auto context = services.context();
    auto call = make_call(name, Json::object());
    EXPECT_TRUE(dispatch_command(call.request, context));
    auto answer = call.responder->wait();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, Json("expected a raw body"));
    EXPECT_TRUE(services.dialog.asked().empty());
  }
}

TEST(Dispatch, WindowCommandsAnswerNullAndIgnoreTheirBody) {
  struct WindowCase {
    const char* name;
    std::vector<std::string> requests;  // per call
  };
  const WindowCase cases[] = {
      {"startup_done", {"show main", "focus main", "close splashscreen"}},
      {"close_window", {"close main"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeServices services;
    auto context = services.context();
    // Each command runs once with a JSON body and once with raw bytes. Both runs must make the
    // same requests, so `expected` grows by c.requests per call.
    const std::variant<Json, Bytes> bodies[] = {Json::object(), bytes_of("ignored")};
    std::vector<std::string> expected;
    for (const auto& body : bodies) {
      auto call = make_call(c.name, body);
      EXPECT_TRUE(dispatch_command(call.request, context));
      auto answer = call.responder->wait();
      ASSERT_TRUE(answer);
      EXPECT_TRUE(answer->ok);
      EXPECT_TRUE(answer->value.is_null());
      expected.insert(expected.end(), c.requests.begin(), c.requests.end());
    }
    // A second startup_done finds the splash still there in this fake; each call asks again.
    EXPECT_EQ(services.windows.requests(), expected);
  }
}

TEST(Dispatch, NothingEscapesWhenAWindowRequestThrows) {
  // close_window has answered before it asks for the close; a failing
  // request must neither escape nor answer twice.
  test::FakeServices services;
  // fail_on makes the fake window registry throw when this request is made.
  services.windows.fail_on = "close main";
  auto context = services.context();
  auto call = make_call("close_window", Json::object());
  bool taken = false;
  EXPECT_NO_THROW(taken = dispatch_command(call.request, context));
  EXPECT_TRUE(taken);
  auto answer = call.responder->wait();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  // Exactly one delivery shows the throw neither escaped nor caused a second answer after the
  // early one.
  EXPECT_EQ(call.responder->deliveries(), 1);
}

// closes_on keeps the window open only for the JSON value false. No answer, null, 0, the text
// "false" and an object all close it.
TEST(CloseRequest, OnlyAPlainFalseKeepsTheWindowOpen) {
  struct AnswerCase {
    std::optional<Json> answer;
    bool closes;
  };
  const AnswerCase cases[] = {
      {Json(true), true},   {Json(false), false}, {std::nullopt, true},   {Json(nullptr), true},
      {Json(0), true},      {Json("false"), true}, {Json::object(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(closes_on(c.answer), c.closes) << (c.answer ? c.answer->dump() : "no answer");
  }
}

TEST(Responder, AnswersExactlyOnceFromAnyThread) {
  auto responder = std::make_shared<test::RecordingResponder>();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Odd threads resolve and even ones reject, all at once. Whichever arrives first is the only
    // one delivered.
    threads.emplace_back([&, i] { i % 2 ? responder->resolve(i) : responder->reject(i); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(responder->deliveries(), 1);
  EXPECT_TRUE(responder->answered());
}

TEST(Headers, NamesIgnoreCaseValuesDoNot) {
  // Two entries differ only in case. get finds the first for any casing of the name, and a name
  // that is only a prefix finds nothing.
  Headers headers{{"X-File-Name", "Book%20One"}, {"x-file-name", "shadowed"}};
  EXPECT_EQ(headers.get("x-file-name"), "Book%20One");
  EXPECT_EQ(headers.get("X-FILE-NAME"), "Book%20One");
  EXPECT_FALSE(headers.get("x-file"));
}

}  // namespace
}  // namespace vellumo
