#pragma once

#include <string>
#include <string_view>

namespace norvane::shell {

// The bridge lives in a script world of its own: only scripts of that world see the message
// handler and the invoke key, and they are placed into the top frame of the application's pages
// only. Page scripts and every sub-frame (srcdoc, sandboxed, data:, blob:) see neither.
inline constexpr std::string_view BRIDGE_WORLD = "norvane-bridge";
inline constexpr std::string_view MESSAGE_HANDLER = "norvane";
// The two worlds share the DOM: at document start the bridge's world hands the page's world one end
// of a MessageChannel in a BRIDGE_PORT_EVENT (whichever runs first waits for the other: READY from
// the bridge's world, HELLO from the page's); requests and answers then travel over it as JSON
// texts. Only the first hand-over of a document counts, so a frame cannot get a channel of its own.
inline constexpr std::string_view BRIDGE_READY_EVENT = "norvane:bridge-ready";
inline constexpr std::string_view BRIDGE_HELLO_EVENT = "norvane:bridge-hello";
inline constexpr std::string_view BRIDGE_PORT_EVENT = "norvane:bridge-port";

// For the bridge's world: carries the process's invoke key with each request it forwards.
std::string bridge_script(std::string_view invoke_key);

// For the page's world: window.__NORVANE__.invoke(cmd, args), which returns a promise. The object is
// there until DOMContentLoaded: the page's own scripts take it before that (frames of the page,
// which come later, find nothing).
std::string bridge_page_script();

// The application uses no frames, and a frame of the page's origin (srcdoc, about:blank, blob:,
// sandboxed with allow-same-origin, one of our own pages) could reach the page's window and with it
// the page's own modules, bridge included. The frame guard lives in a world of its own, so that no
// page can change what it calls.
inline constexpr std::string_view FRAME_GUARD_WORLD = "norvane-frames";

// For every frame, at document start: a frame that is not the top one detaches itself from its
// parent before any script of its document runs (a frame that cannot reach its element, being of
// another origin, stops loading). In the top frame it does nothing.
extern char const SUB_FRAME_GUARD_SCRIPT[];

// For the top frame: removes every frame element (iframe, frame, object, embed) that the document
// gains, at the next microtask. A javascript: address runs in a frame's first, empty document,
// which gets no document-start script, and does so only in a later task.
extern char const FRAME_SWEEP_SCRIPT[];

// The link opener's interception: links with target "_blank", or clicked with Ctrl or Shift, to web,
// e-mail and telephone addresses go to the desktop's handler instead of the web view.
extern char const LINK_INTERCEPTION_SCRIPT[];

}
