#include <gtest/gtest.h>

#include "navigation_rule.hpp"

namespace vellumo {
namespace {

TEST(NavigationRule, EachWindowKeepsItsOwnPageAndFramesHoldOnlyThePreview) {
  struct NavigationCase {
    const char* window;
    Frame frame;
    const char* uri;
    bool allowed;
  };
  const NavigationCase cases[] = {
      {"main", Frame::main, "app://localhost/", true},
      {"main", Frame::main, "app://localhost/index.html", true},
      {"main", Frame::main, "app://localhost/index.html#section", true},
      // A link in a previewed book aimed at the top frame: the editor would be lost.
      {"main", Frame::main, "preview://localhost/book.html", false},
      {"main", Frame::main, "app://localhost/splash.html", false},
      {"main", Frame::main, "app://localhost/index.html?again", false},
      {"main", Frame::main, "app://localhost/nothing.png", false},
      {"main", Frame::main, "file:///home/user/book.pdf", false},
      {"main", Frame::main, "https://vellumo.app/", false},
      {"main", Frame::main, "about:blank", false},
      {"main", Frame::main, "app://localhost.evil/index.html", false},
      {"splashscreen", Frame::main, "app://localhost/splash.html", true},
      {"splashscreen", Frame::main, "app://localhost/index.html", false},
      {"other", Frame::main, "app://localhost/index.html", false},
      {"main", Frame::sub, "preview://localhost/book.html?v=1", true},
      {"main", Frame::sub, "about:blank", true},
      {"main", Frame::sub, "about:srcdoc", true},
      {"main", Frame::sub, "app://localhost/index.html", false},
      {"main", Frame::sub, "preview://localhostx/book.html", false},
      {"main", Frame::sub, "https://example.com/", false},
      {"main", Frame::unknown, "app://localhost/index.html", true},
      {"main", Frame::unknown, "preview://localhost/book.html", true},
      {"main", Frame::unknown, "app://localhost/other.html", false},
      {"main", Frame::unknown, "data:text/html,x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_allowed(c.window, c.frame, c.uri), c.allowed)
        << c.window << " " << static_cast<int>(c.frame) << " " << c.uri;
  }
}

}  // namespace
}  // namespace vellumo
