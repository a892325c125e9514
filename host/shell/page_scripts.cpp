/*
 * Builds the JavaScript texts the host places into pages: both halves of the command bridge, the
 * frame guards and the link interception. bridge_script runs in the bridge's world and forwards
 * JSON requests to the native message handler together with the invoke key. bridge_page_script
 * runs in the page's world, offers invoke until DOMContentLoaded and talks to the other half over
 * one MessageChannel port. Both begin with guard, so they act only in the top frame of the
 * application's origin.
 */
#include "page_scripts.h"
#include "origin.h"

#include <nlohmann/json.hpp>

namespace norvane::shell {

namespace {

// A dumped JSON string is also a valid JavaScript string literal, so quotes, backslashes and
// control characters in the text come out escaped.
std::string quoted(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Both halves run only in the top frame of the application's own pages.
std::string guard() { return "  if (window.location.origin !== " + quoted(ORIGIN) + " || window.top !== window) return;\n"; }

}

// handle drops texts that do not parse or lack a numeric id, and forwards cmd, args and the key to
// the message handler; the promise that postMessage returns settles the answer, which carries the
// same id. handOver creates the channel only once, however many hellos arrive.
std::string bridge_script(std::string_view invoke_key)
{
    // One MessageChannel per document, handed to the page's half once, at document start, before
    // any script of the page (or a frame of it) runs: nobody else ever holds the other end.
    return "(function () {\n" + guard()
        + "  var invokeKey = " + quoted(invoke_key) + ";\n"
          "  var port = null;\n"
          "  function describe(error) { return error && error.message !== undefined ? String(error.message) : String(error); }\n"
          "  function answer(id, reply) {\n"
          "    reply.id = id;\n"
          "    port.postMessage(JSON.stringify(reply));\n"
          "  }\n"
          "  function handle(event) {\n"
          "    var request;\n"
          "    try { request = JSON.parse(event.data); } catch (e) { return; }\n"
          "    if (!request || typeof request.id !== 'number') return;\n"
          "    var message = { cmd: String(request.cmd), invokeKey: invokeKey, args: request.args === undefined ? {} : request.args };\n"
          "    window.webkit.messageHandlers." + std::string(MESSAGE_HANDLER) + ".postMessage(message).then(\n"
          "      function (value) { answer(request.id, { ok: true, value: value }); },\n"
          "      function (error) { answer(request.id, { ok: false, error: describe(error) }); });\n"
          "  }\n"
          "  function handOver() {\n"
          "    if (port) return;\n"
          "    var channel = new MessageChannel();\n"
          "    port = channel.port1;\n"
          "    port.onmessage = handle;\n"
          "    document.removeEventListener(" + quoted(BRIDGE_HELLO_EVENT) + ", handOver);\n"
          "    document.dispatchEvent(new MessageEvent(" + quoted(BRIDGE_PORT_EVENT) + ", { ports: [channel.port2] }));\n"
          "  }\n"
          // Either half may run first: the page's half says hello now or when it hears this one is ready.
          "  document.addEventListener(" + quoted(BRIDGE_HELLO_EVENT) + ", handOver);\n"
          "  document.dispatchEvent(new CustomEvent(" + quoted(BRIDGE_READY_EVENT) + "));\n"
          "})();\n";
}

// Requests made before the port arrives wait in queued, and take sends them in order; pending maps
// each id, counted from 1, to its promise's resolve and reject, and an answer with an unknown id
// is ignored. __NORVANE__ is configurable so that the DOMContentLoaded listener can delete it, and
// frozen so that invoke cannot be replaced on it.
std::string bridge_page_script()
{
    // Frames of the same origin can reach this window's globals and built-ins: what the bridge
    // needs is taken at document start, and __NORVANE__ is withdrawn once the page's own scripts
    // have taken it, before any frame can exist.
    return "(function () {\n" + guard()
        + "  var apply = Reflect.apply, post = MessagePort.prototype.postMessage, stringify = JSON.stringify, parse = JSON.parse;\n"
          "  var dispatch = EventTarget.prototype.dispatchEvent, listen = EventTarget.prototype.addEventListener;\n"
          "  var unlisten = EventTarget.prototype.removeEventListener, Hello = CustomEvent, Waiting = Promise;\n"
          "  var pending = new Map(), get = Map.prototype.get, set = Map.prototype.set, remove = Map.prototype.delete;\n"
          "  var port = null, queued = [], last = 0;\n"
          "  function receive(event) {\n"
          "    var reply;\n"
          "    try { reply = parse(event.data); } catch (e) { return; }\n"
          "    var waiting = reply && apply(get, pending, [reply.id]);\n"
          "    if (!waiting) return;\n"
          "    apply(remove, pending, [reply.id]);\n"
          "    if (reply.ok) waiting.resolve(reply.value); else waiting.reject(new Error(reply.error));\n"
          "  }\n"
          "  function take(event) {\n"
          "    if (port || !event.ports || !event.ports[0]) return;\n"
          "    port = event.ports[0];\n"
          "    port.onmessage = receive;\n"
          "    apply(unlisten, document, [" + quoted(BRIDGE_PORT_EVENT) + ", take]);\n"
          "    apply(unlisten, document, [" + quoted(BRIDGE_READY_EVENT) + ", hello]);\n"
          "    for (var i = 0; i < queued.length; i++) apply(post, port, [queued[i]]);\n"
          "    queued = null;\n"
          "  }\n"
          "  function hello() { if (!port) apply(dispatch, document, [new Hello(" + quoted(BRIDGE_HELLO_EVENT) + ")]); }\n"
          "  apply(listen, document, [" + quoted(BRIDGE_PORT_EVENT) + ", take]);\n"
          "  apply(listen, document, [" + quoted(BRIDGE_READY_EVENT) + ", hello]);\n"
          "  hello();\n"
          "  function invoke(cmd, args) {\n"
          "    return new Waiting(function (resolve, reject) {\n"
          "      var id = ++last;\n"
          "      var text = stringify({ id: id, cmd: String(cmd), args: args === undefined ? {} : args });\n"
          "      apply(set, pending, [id, { resolve: resolve, reject: reject }]);\n"
          "      if (port) apply(post, port, [text]); else queued.push(text);\n"
          "    });\n"
          "  }\n"
          "  Object.defineProperty(window, '__NORVANE__', { value: Object.freeze({ invoke: invoke }), configurable: true });\n"
          "  apply(listen, document, ['DOMContentLoaded', function () { delete window.__NORVANE__; }, { once: true }]);\n"
          "})();\n";
}

// Reading frameElement from a frame of another origin yields null or throws, so such a frame
// cannot remove itself and stops its own loading instead.
char const SUB_FRAME_GUARD_SCRIPT[] = R"js((function () {
  if (window.top === window) return;
  var frame = null;
  try { frame = window.frameElement; } catch (e) {}
  if (frame) frame.remove();
  else window.stop();
})();
)js";

// Watches the whole document for added nodes: an added frame element is removed, and any other
// added element loses each frame element inside it; text and other non-element nodes are skipped.
// The final call sweeps whatever was already parsed when the script ran.
char const FRAME_SWEEP_SCRIPT[] = R"js((function () {
  if (window.top !== window) return;
  var FRAMES = 'iframe, frame, object, embed';
  function sweep(node) {
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    if (node.matches(FRAMES)) { node.remove(); return; }
    var found = node.querySelectorAll(FRAMES);
    for (var i = 0; i < found.length; i++) found[i].remove();
  }
  new MutationObserver(function (records) {
    for (var i = 0; i < records.length; i++)
      for (var j = 0; j < records[i].addedNodes.length; j++) sweep(records[i].addedNodes[j]);
  }).observe(document, { childList: true, subtree: true });
  if (document.documentElement) sweep(document.documentElement);
})();
)js";

// Takes invoke only if __NORVANE__ still exists when the script runs. composedPath lets a link
// inside a shadow root be found from the click. Only left clicks without Meta or Alt that the page
// has not already handled count; a link whose address fails to parse or uses another protocol
// keeps the web view's usual behaviour, and a failed open is ignored.
char const LINK_INTERCEPTION_SCRIPT[] = R"js((function () {
  if (!window.__NORVANE__) return;
  var invoke = window.__NORVANE__.invoke;
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    var link = null;
    for (var i = 0; i < path.length && !link; i++) {
      var node = path[i];
      if (node instanceof Node && node.nodeName.toUpperCase() === 'A') link = node;
    }
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try { url = new URL(link.href); } catch (e) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) === -1) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)js";

}
