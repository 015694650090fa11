#include <gtest/gtest.h>

#include <stdexcept>

#include "command.hpp"
#include "fixtures.hpp"

namespace vellumo {
namespace {

using test::bytes_of;
using test::make_call;

TEST(Dispatch, TakesOnlyTheHostsOwnNamesExactly) {
  struct NameCase {
    const char* name;
    bool taken;
  };
  const NameCase cases[] = {
      {"startup_done", true}, {"set_preview", true},  {"save_flipbook", true},
      {"Set_Preview", false}, {"set_preview ", false}, {" set_preview", false},
      {"STARTUP_DONE", false}, {"set-preview", false},  {"", false},
      {"open_url", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeServices services;
    auto call = make_call(c.name, bytes_of("<html>"));
    EXPECT_EQ(dispatch_command(call.request, services), c.taken);
    if (c.taken) {
      EXPECT_TRUE(call.responder->wait());  // save_flipbook answers from its worker
    } else {
      // A call the host does not take is left to the shell untouched.
      EXPECT_EQ(call.responder->deliveries(), 0);
      EXPECT_EQ(services.reveals, 0);
      EXPECT_TRUE(services.store.snapshot().empty());
      EXPECT_TRUE(services.dialog.asked().empty());
    }
  }
}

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

TEST(Dispatch, RawBodyCommandsRejectJsonWithThePlainText) {
  for (const char* name : {"set_preview", "save_flipbook"}) {
    SCOPED_TRACE(name);
    test::FakeServices services;
    auto call = make_call(name, Json::object());
    EXPECT_TRUE(dispatch_command(call.request, services));
    auto answer = call.responder->wait();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, Json("expected a raw body"));
    EXPECT_TRUE(services.dialog.asked().empty());
  }
}

TEST(Dispatch, StartupDoneRevealsEachTimeAndIgnoresItsBody) {
  test::FakeServices services;
  const std::variant<Json, Bytes> bodies[] = {Json::object(), bytes_of("ignored")};
  for (const auto& body : bodies) {
    auto call = make_call("startup_done", body);
    EXPECT_TRUE(dispatch_command(call.request, services));
    auto answer = call.responder->wait();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok);
    EXPECT_TRUE(answer->value.is_null());
  }
  EXPECT_EQ(services.reveals, 2);
}

TEST(Dispatch, NothingEscapesWhenAServiceThrows) {
  struct Failure {
    const char* what;
    std::function<void()> thrower;
    const char* answer;
  };
  const Failure failures[] = {
      {"std::exception", [] { throw std::runtime_error("window system gone"); }, "window system gone"},
      {"anything else", [] { throw 7; }, "unexpected failure in startup_done"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    test::FakeServices services;
    services.on_reveal = failure.thrower;
    auto call = make_call("startup_done", Json::object());
    bool taken = false;
    EXPECT_NO_THROW(taken = dispatch_command(call.request, services));
    EXPECT_TRUE(taken);
    auto answer = call.responder->wait();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, Json(failure.answer));
  }
}

TEST(Responder, AnswersExactlyOnceFromAnyThread) {
  auto responder = std::make_shared<test::RecordingResponder>();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] { i % 2 ? responder->resolve(i) : responder->reject(i); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(responder->deliveries(), 1);
  EXPECT_TRUE(responder->answered());
}

TEST(Headers, NamesIgnoreCaseValuesDoNot) {
  Headers headers{{"X-File-Name", "Book%20One"}, {"x-file-name", "shadowed"}};
  EXPECT_EQ(headers.get("x-file-name"), "Book%20One");
  EXPECT_EQ(headers.get("X-FILE-NAME"), "Book%20One");
  EXPECT_FALSE(headers.get("x-file"));
}

}  // namespace
}  // namespace vellumo
