#pragma once

#include <string>
#include <string_view>

namespace norvane::shell {

// Placed into every page of the window at document start: exposes window.__NORVANE__.invoke(cmd, args),
// which returns a promise and carries the process's invoke key with each request.
std::string bridge_script(std::string_view invoke_key);

// The link opener's interception: links with target "_blank", or clicked with Ctrl or Shift, to web,
// e-mail and telephone addresses go to the desktop's handler instead of the web view.
extern char const LINK_INTERCEPTION_SCRIPT[];

inline constexpr std::string_view MESSAGE_HANDLER = "norvane";

}
