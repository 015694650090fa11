/*
 * Checks url_allowed against URLs that must be read the way a browser parses them. Only https URLs
 * whose parsed host is the app's site or one of its subdomains pass, and only on the default port.
 * Cases cover trimmed outer whitespace, removed tabs and newlines, a backslash taken as a slash,
 * and user info before "@" being ignored. They also cover percent-decoding and width-folding of
 * the host, and look-alike or trailing-dot hosts being refused.
 */
#include <gtest/gtest.h>

#include "url_allow_list.hpp"

namespace vellumo {
namespace {

struct UrlCase {
  const char* url;
  bool allowed;
};

TEST(UrlAllowList, ReadsUrlsAsABrowserDoes) {
  // Port 443 is https's default and so is accepted, while 80 and 8443 are not; "https:" without
  // slashes still parses with the site as host.
  const UrlCase cases[] = {
      // The site itself, any page on it, any subdomain.
      {"https://vellumo.app", true},
      {"https://vellumo.app/", true},
      {"https://vellumo.app/privacy?from=app#top", true},
      {"https://docs.vellumo.app/guide", true},
      {"https://a.b.vellumo.app/", true},
      {"https://vellumo.app:443/", true},
      {"HTTPS://VELLUMO.APP/About", true},
      {"  https://vellumo.app/\n", true},
      {"https://vel\tlumo.app/", true},
      {"https:vellumo.app/", true},
      {"https:\\\\vellumo.app\\help", true},
      {"https://%76ellumo.app/", true},
      {"https://user@vellumo.app/", true},
      {"https://evil.example@vellumo.app/", true},
      {"https://vellumo.app\\@evil.example/", true},  // "\" ends the host: still vellumo.app
      {"https://\uff56\uff45\uff4c\uff4c\uff55\uff4d\uff4f.app/", true},  // full-width letters map to ASCII
      {"https://vellumo\u3002app/", true},                                     // ideographic full stop
      // Other schemes, sites and look-alikes.
      {"http://vellumo.app/", false},
      {"ftp://vellumo.app/", false},
      {"javascript:alert(1)//https://vellumo.app/", false},
      {"vellumo.app", false},
      {"//vellumo.app/", false},
      {"https://vellumo.app@evil.example/", false},
      {"https://vellumo.app:pw@evil.example/", false},
      {"https://a@b@evil.example/", false},
      {"https://evil.example/vellumo.app", false},
      {"https://evil.example/?u=https://vellumo.app/", false},
      {"https://vellumo.app.evil.example/", false},
      {"https://evilvellumo.app/", false},
      {"https://v\u0435llumo.app/", false},  // Cyrillic "e": another domain
      {"https://.vellumo.app/", false},
      {"https://vellumo.apps/", false},
      {"https://evil.example\\.vellumo.app/", false},  // host is evil.example
      {"https://evil.example#.vellumo.app", false},
      {"https://evil.example?.vellumo.app", false},
      {"https://vellumo.app%2Fevil.example/", false},
      {"https://vellumo.app%2F@evil.example/", false},
      {"https://ve llumo.app/", false},
      {"https://vellumo.app\x01/", false},
      {"https://vellumo.app:8443/", false},
      {"https://vellumo.app:80/", false},
      {"https://vellumo.app./", false},
      {"https:///", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // The URL is printed with any failure, since the cases share one loop.
    EXPECT_EQ(url_allowed(c.url), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace vellumo
