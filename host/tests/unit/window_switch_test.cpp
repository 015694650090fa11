/*
 * Checks reveal_main_window and FallbackTimer against a FakeWindows double that records each
 * window request as a string such as "show main", together with the threads that made the
 * requests. Table-driven cases set which windows exist, which are visible and which request should
 * fail, then compare the recorded requests with the expected order. The timer tests hand the
 * double over in a shared_ptr and take the use count falling back to one as the sign that the
 * timer's thread has let go of it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "fixtures.hpp"
#include "window_switch.hpp"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

using test::FakeWindows;
using Requests = std::vector<std::string>;

TEST(RevealMainWindow, ShowsAndFocusesMainThenClosesSplash) {
  struct RevealCase {
    const char* what;
    std::set<std::string> existing;
    std::string fail_on;
    Requests expected;
  };
  // The last two rows expect the full three-step sequence even when show or focus fails, so one
  // failed request must neither stop the rest nor escape as an exception.
  const RevealCase cases[] = {
      {"both windows", {"main", "splashscreen"}, "", {"show main", "focus main", "close splashscreen"}},
      {"splash already closed", {"main"}, "", {"show main", "focus main"}},
      {"main gone", {"splashscreen"}, "", {"close splashscreen"}},
      {"no windows", {}, "", {}},
      {"show fails", {"main", "splashscreen"}, "show main", {"show main", "focus main", "close splashscreen"}},
      {"focus fails", {"main", "splashscreen"}, "focus main", {"show main", "focus main", "close splashscreen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindows windows(c.existing);
    windows.fail_on = c.fail_on;
    EXPECT_NO_THROW(reveal_main_window(windows));
    EXPECT_EQ(windows.requests(), c.expected);
  }
}

// The same three requests in the same order must come out when reveal_main_window runs on a
// separate thread.
TEST(RevealMainWindow, SameOrderFromAnotherThread) {
  FakeWindows windows({"main", "splashscreen"});
  std::thread([&] { reveal_main_window(windows); }).join();
  EXPECT_EQ(windows.requests(), (Requests{"show main", "focus main", "close splashscreen"}));
  // No recorded request came from the test's own thread, so every request was made on the spawned
  // one.
  EXPECT_FALSE(windows.threads().contains(std::this_thread::get_id()));
}

// Waits until the timer has let go of its windows, i.e. its thread is done.
bool timer_finished(const std::shared_ptr<FakeWindows>& windows) {
  // Polls at most 3000 times at 10 ms, about 30 s in all, so a timer that never lets go fails the
  // assertion instead of hanging the test.
  for (int i = 0; i < 3000 && windows.use_count() > 1; ++i) std::this_thread::sleep_for(10ms);
  return windows.use_count() == 1;
}

TEST(FallbackTimer, RevealsOnlyWhileTheSwapIsStillOwed) {
  struct TimerCase {
    const char* what;
    std::set<std::string> existing, visible;
    Requests expected;
  };
  // Main being hidden is what makes the swap owed: "swap already done" has main visible and
  // expects no request, while a hidden main with the splash gone still gets shown and focused.
  const TimerCase cases[] = {
      {"editor never reported", {"main", "splashscreen"}, {"splashscreen"},
       {"show main", "focus main", "close splashscreen"}},
      {"swap already done", {"main"}, {"main"}, {}},
      {"splash closed by the user, main still hidden", {"main"}, {}, {"show main", "focus main"}},
      {"all windows closed", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto windows = std::make_shared<FakeWindows>(c.existing, c.visible);
    FallbackTimer timer(windows, 20ms);
    ASSERT_TRUE(timer_finished(windows));
    EXPECT_EQ(windows->requests(), c.expected);
    // revealed() must be true exactly for the rows where requests were recorded.
    EXPECT_EQ(timer.revealed(), !c.expected.empty());
    EXPECT_FALSE(windows->threads().contains(std::this_thread::get_id()));
  }
}

TEST(FallbackTimer, EndingEarlyNeitherWaitsNorReveals) {
  auto windows = std::make_shared<FakeWindows>(std::set<std::string>{"main", "splashscreen"});
  const auto start = std::chrono::steady_clock::now();
  {
    // With a one-hour delay, a reveal could only come from the timer outliving its scope; the
    // empty request list and the use count of one show that destruction cancelled it and released
    // its reference.
    FallbackTimer timer(windows, 1h);
  }
  // A generous sanity bound: the destructor wakes the timer, it does not sleep it out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_TRUE(windows->requests().empty());
  EXPECT_EQ(windows.use_count(), 1);
}

}  // namespace
}  // namespace vellumo
