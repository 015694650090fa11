/*
 * Checks a page's request to open an address in order: the calling window, the shape of the
 * arguments, that no program was chosen, then the allow-list. It returns the URL or the error text
 * the page receives.
 */
#include "open_url.hpp"

#include "config.hpp"
#include "url_allow_list.hpp"

namespace vellumo {

Result<std::string> url_to_open(std::string_view label, const Json& args) {
  if (label != config::main_label) {
    return Result<std::string>::fail("opening addresses is not allowed from the window \"" +
                                     std::string(label) + "\"");
  }
  if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) {
    return Result<std::string>::fail("expected an object with the text field \"url\"");
  }
  // A "with" field set to null counts as absent.
  if (args.contains("with") && !args["with"].is_null()) {
    return Result<std::string>::fail("opening with a chosen program is not supported");
  }
  std::string url = args["url"].get<std::string>();
  if (!url_allowed(url)) return Result<std::string>::fail("not allowed to open the address " + url);
  return Result<std::string>::ok(std::move(url));
}

}  // namespace vellumo
