#include "url_allow_list.hpp"

#include <memory>
#include <string>

#include <glib.h>

#include "config.hpp"

// The allow-list is three URL patterns on the website:
//   https://vellumo.app, https://vellumo.app/*, https://*.vellumo.app/*
// Matching them means reading the URL as a browser's (WHATWG) URL parser
// does. GLib's GUri parses RFC 3986 URIs; the few places where a browser
// reads an https URL differently are normalised here first:
//   - leading and trailing C0 controls and spaces are dropped, and tabs and
//     newlines anywhere are removed;
//   - any run of "/" and "\" after "https:" (including none) introduces the
//     authority, and "\" ends it like "/";
//   - in the authority, only the last "@" separates the user info;
//   - the host is lower-cased, and code points a browser forbids in a host
//     (space, "<", "|", "\", ...) make the URL invalid.
// Decisions where the patterns are read literally:
//   - a port other than the default 443 is refused (the patterns name none);
//   - user info is allowed: the browser still goes to the website's host;
//   - a trailing-dot host ("vellumo.app.") is refused: it is not the
//     pattern's host string, although DNS would resolve it alike; so is an
//     empty subdomain label (".vellumo.app"), which names no real host.
namespace vellumo {

namespace {

bool c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string strip_like_a_browser(std::string_view url) {
  while (!url.empty() && c0_or_space(url.front())) url.remove_prefix(1);
  while (!url.empty() && c0_or_space(url.back())) url.remove_suffix(1);
  std::string out;
  for (const char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool forbidden_in_host(unsigned char c) {
  if (c <= 0x20 || c == 0x7f) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
}

// "https:" plus the rest rewritten into the form GUri reads the way a
// browser would, or nothing when the scheme is not https.
std::optional<std::string> normalised_https(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string scheme;
  for (const char c : url.substr(0, colon)) scheme.push_back(ascii_lower(c));
  if (scheme != "https") return std::nullopt;

  std::string_view rest = url.substr(colon + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);

  const auto authority_end = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view tail = authority_end == std::string_view::npos ? "" : rest.substr(authority_end);

  std::string out = "https://";
  const auto last_at = authority.rfind('@');
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '@' && i != last_at) {
      out += "%40";
    } else {
      out.push_back(authority[i]);
    }
  }
  // Backslashes in the path are separators too; those in the query or
  // fragment are not, but they cannot change the host, so they stay.
  const auto query = tail.find_first_of("?#");
  for (std::size_t i = 0; i < tail.size(); ++i) {
    out.push_back(tail[i] == '\\' && i < query ? '/' : tail[i]);
  }
  return out;
}

}  // namespace

bool url_allowed(std::string_view url) {
  const auto normalised = normalised_https(strip_like_a_browser(url));
  if (!normalised) return false;

  GError* error = nullptr;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(normalised->c_str(), G_URI_FLAGS_NONE, &error), g_uri_unref);
  if (!uri) {
    g_clear_error(&error);
    return false;
  }

  const char* raw_host = g_uri_get_host(uri.get());
  if (!raw_host || !*raw_host) return false;
  // GUri has already percent-decoded the host and turned an international
  // name into its ASCII form.
  std::string host;
  for (const char* p = raw_host; *p; ++p) {
    if (forbidden_in_host(static_cast<unsigned char>(*p))) return false;
    host.push_back(ascii_lower(*p));
  }

  const int port = g_uri_get_port(uri.get());
  if (port != -1 && port != 443) return false;

  const std::string site(config::website_host);
  if (host == site) return true;
  const std::string subdomain_suffix = "." + site;
  return host.size() > subdomain_suffix.size() &&
         host.compare(host.size() - subdomain_suffix.size(), subdomain_suffix.size(), subdomain_suffix) == 0;
}

}  // namespace vellumo
