#include "page_scripts.h"
#include "origin.h"

#include <nlohmann/json.hpp>

namespace norvane::shell {

std::string bridge_script(std::string_view invoke_key)
{
    std::string key = nlohmann::json(std::string(invoke_key)).dump();
    std::string origin = nlohmann::json(std::string(ORIGIN)).dump();
    return "(function () {\n"
           "  if (window.location.origin !== " + origin + " || window.top !== window) return;\n"
           "  var handler = window.webkit.messageHandlers." + std::string(MESSAGE_HANDLER) + ";\n"
           "  var invokeKey = " + key + ";\n"
           "  function invoke(cmd, args) {\n"
           "    return handler.postMessage({ cmd: String(cmd), invokeKey: invokeKey, args: args === undefined ? {} : args });\n"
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
