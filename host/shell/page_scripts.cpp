#include "page_scripts.h"
#include "origin.h"

#include <nlohmann/json.hpp>

namespace norvane::shell {

namespace {

std::string quoted(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Both halves run only in the top frame of the application's own pages.
std::string guard() { return "  if (window.location.origin !== " + quoted(ORIGIN) + " || window.top !== window) return;\n"; }

}

std::string bridge_script(std::string_view invoke_key)
{
    return "(function () {\n" + guard()
        + "  var invokeKey = " + quoted(invoke_key) + ";\n"
          "  function answer(id, reply) {\n"
          "    reply.id = id;\n"
          "    document.dispatchEvent(new CustomEvent(" + quoted(BRIDGE_REPLY_EVENT) + ", { detail: JSON.stringify(reply) }));\n"
          "  }\n"
          "  function describe(error) { return error && error.message !== undefined ? String(error.message) : String(error); }\n"
          "  document.addEventListener(" + quoted(BRIDGE_REQUEST_EVENT) + ", function (event) {\n"
          "    var request;\n"
          "    try { request = JSON.parse(event.detail); } catch (e) { return; }\n"
          "    if (!request || typeof request.id !== 'number') return;\n"
          "    var message = { cmd: String(request.cmd), invokeKey: invokeKey, args: request.args === undefined ? {} : request.args };\n"
          "    window.webkit.messageHandlers." + std::string(MESSAGE_HANDLER) + ".postMessage(message).then(\n"
          "      function (value) { answer(request.id, { ok: true, value: value }); },\n"
          "      function (error) { answer(request.id, { ok: false, error: describe(error) }); });\n"
          "  });\n"
          "})();\n";
}

std::string bridge_page_script()
{
    return "(function () {\n" + guard()
        + "  var pending = new Map();\n"
          "  var last = 0;\n"
          "  document.addEventListener(" + quoted(BRIDGE_REPLY_EVENT) + ", function (event) {\n"
          "    var reply;\n"
          "    try { reply = JSON.parse(event.detail); } catch (e) { return; }\n"
          "    var waiting = reply && pending.get(reply.id);\n"
          "    if (!waiting) return;\n"
          "    pending.delete(reply.id);\n"
          "    if (reply.ok) waiting.resolve(reply.value); else waiting.reject(new Error(reply.error));\n"
          "  });\n"
          "  function invoke(cmd, args) {\n"
          "    return new Promise(function (resolve, reject) {\n"
          "      var id = ++last;\n"
          "      var detail = JSON.stringify({ id: id, cmd: String(cmd), args: args === undefined ? {} : args });\n"
          "      pending.set(id, { resolve: resolve, reject: reject });\n"
          "      document.dispatchEvent(new CustomEvent(" + quoted(BRIDGE_REQUEST_EVENT) + ", { detail: detail }));\n"
          "    });\n"
          "  }\n"
          "  Object.defineProperty(window, '__NORVANE__', { value: Object.freeze({ invoke: invoke }) });\n"
          "})();\n";
}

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
