/*
 * Tests NavigationRule, which decides for one window whether a navigation of a given frame kind to
 * a URI is allowed. Its answer depends on the window's moment: nothing committed yet, its own page
 * committed, or that page lost afterwards. rule_at reaches each moment by replaying committed and
 * page_lost in that order. The table then checks top-frame, sub-frame and unknown-frame
 * navigations for "main", "splashscreen" and an unknown label, and a second test checks which
 * commits count as the page in use.
 */
#include <gtest/gtest.h>

#include "navigation_rule.hpp"

namespace vellumo {
namespace {

// Where a window is in its life when a navigation is asked for.
enum class Moment { starting, page_in_use, page_lost };

NavigationRule rule_at(const char* window, Moment moment) {
  // Starting means the rule has seen no commit at all.
  NavigationRule rule(window);
  const bool main = std::string_view(window) == "main";
  // Any label other than "main" commits splash.html; page_lost still commits first, so the rule
  // has held its page before losing it.
  if (moment != Moment::starting) rule.committed(main ? "app://localhost/index.html" : "app://localhost/splash.html");
  if (moment == Moment::page_lost) rule.page_lost();
  return rule;
}

TEST(NavigationRule, EachWindowKeepsItsOwnPageAndFramesHoldOnlyThePreview) {
  struct NavigationCase {
    const char* window;
    Moment moment;
    Frame frame;
    const char* uri;
    bool allowed;
  };
  using enum Moment;
  // In short: while starting, main may load its own page at / or index.html (a fragment allowed, a
  // query not) or stopped.html. Once its page is in use, top-frame loads are refused even to that
  // page. An unknown frame may move only to a fragment of the exact committed address or to the
  // preview scheme. Sub-frames may hold preview pages, about:blank and about:srcdoc. After the
  // page is lost, the top frame may load stopped.html or index.html again.
  const NavigationCase cases[] = {
      {"main", starting, Frame::main, "app://localhost/", true},
      {"main", starting, Frame::main, "app://localhost/index.html", true},
      {"main", starting, Frame::main, "app://localhost/index.html#section", true},
      {"main", starting, Frame::main, "app://localhost/splash.html", false},
      {"main", starting, Frame::main, "app://localhost/index.html?again", false},
      {"main", starting, Frame::main, "app://localhost/nothing.png", false},
      {"main", starting, Frame::main, "preview://localhost/book.html", false},
      {"main", starting, Frame::main, "file:///home/user/book.pdf", false},
      {"main", starting, Frame::main, "https://vellumo.app/", false},
      {"main", starting, Frame::main, "about:blank", false},
      {"main", starting, Frame::main, "app://localhost.evil/index.html", false},
      // A link in a previewed book aimed at the top frame: the editor and
      // the user's pages would be lost, even to the editor page itself.
      {"main", page_in_use, Frame::main, "app://localhost/index.html", false},
      {"main", page_in_use, Frame::main, "app://localhost/", false},
      {"main", page_in_use, Frame::main, "preview://localhost/book.html", false},
      // A fragment of the page in use (location.hash, an in-page anchor)
      // replaces nothing; the same page under another address does.
      {"main", page_in_use, Frame::unknown, "app://localhost/index.html#section", true},
      {"main", page_in_use, Frame::main, "app://localhost/index.html#", true},
      {"main", page_in_use, Frame::unknown, "app://localhost/#section", false},
      {"main", page_in_use, Frame::unknown, "app://localhost/index.html?q#section", false},
      {"main", page_in_use, Frame::sub, "app://localhost/index.html#section", false},
      {"main", page_lost, Frame::unknown, "app://localhost/splash.html#x", false},
      {"splashscreen", page_in_use, Frame::unknown, "app://localhost/splash.html#x", true},
      {"splashscreen", page_in_use, Frame::unknown, "app://localhost/index.html#x", false},
      {"main", page_in_use, Frame::unknown, "app://localhost/index.html", false},
      {"main", page_in_use, Frame::unknown, "preview://localhost/book.html", true},
      {"main", page_in_use, Frame::sub, "preview://localhost/book.html?v=1", true},
      {"main", page_in_use, Frame::sub, "about:blank", true},
      {"main", page_in_use, Frame::sub, "about:srcdoc", true},
      {"main", page_in_use, Frame::sub, "app://localhost/index.html", false},
      {"main", page_in_use, Frame::sub, "preview://localhostx/book.html", false},
      {"main", page_in_use, Frame::sub, "https://example.com/", false},
      {"main", page_in_use, Frame::unknown, "data:text/html,x", false},
      {"main", page_lost, Frame::main, "app://localhost/stopped.html", true},
      {"main", page_lost, Frame::main, "app://localhost/index.html", true},
      {"main", starting, Frame::main, "app://localhost/stopped.html", true},
      {"splashscreen", starting, Frame::main, "app://localhost/splash.html", true},
      {"splashscreen", starting, Frame::main, "app://localhost/index.html", false},
      {"splashscreen", starting, Frame::main, "app://localhost/stopped.html", false},
      {"splashscreen", page_in_use, Frame::main, "app://localhost/splash.html", false},
      {"other", starting, Frame::main, "app://localhost/index.html", false},
  };
  for (const auto& c : cases) {
    // The failure message names the case, with Moment and Frame printed as their underlying
    // integers.
    EXPECT_EQ(rule_at(c.window, c.moment).allows(c.frame, c.uri), c.allowed)
        << c.window << " moment " << static_cast<int>(c.moment) << " frame " << static_cast<int>(c.frame) << " "
        << c.uri;
  }
}

TEST(NavigationRule, OnlyTheOwnPageCountsAsInUse) {
  NavigationRule rule("main");
  // committed accepts any address, but only the window's own page makes page_in_use true, and
  // page_lost clears it again.
  rule.committed("app://localhost/stopped.html");
  EXPECT_FALSE(rule.page_in_use()) << "the stopped page holds nothing";
  rule.committed("app://localhost/index.html");
  EXPECT_TRUE(rule.page_in_use());
  rule.page_lost();
  EXPECT_FALSE(rule.page_in_use());
}

}  // namespace
}  // namespace vellumo
