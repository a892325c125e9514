#pragma once

#include <string>
#include <string_view>

namespace norvane::shell {

// The bridge lives in a script world of its own: only scripts of that world see the message
// handler and the invoke key, and they are placed into the top frame of the application's pages
// only. Page scripts and every sub-frame (srcdoc, sandboxed, data:, blob:) see neither.
inline constexpr std::string_view BRIDGE_WORLD = "norvane-bridge";
inline constexpr std::string_view MESSAGE_HANDLER = "norvane";
// The two worlds share the DOM: requests and answers travel as JSON texts in these events.
inline constexpr std::string_view BRIDGE_REQUEST_EVENT = "norvane:bridge-request";
inline constexpr std::string_view BRIDGE_REPLY_EVENT = "norvane:bridge-reply";

// For the bridge's world: carries the process's invoke key with each request it forwards.
std::string bridge_script(std::string_view invoke_key);

// For the page's world: window.__NORVANE__.invoke(cmd, args), which returns a promise.
std::string bridge_page_script();

// The link opener's interception: links with target "_blank", or clicked with Ctrl or Shift, to web,
// e-mail and telephone addresses go to the desktop's handler instead of the web view.
extern char const LINK_INTERCEPTION_SCRIPT[];

}
