#include "page_writes.h"

#include <webkit2/webkit2.h>

#include <string>

namespace norvane::shell {

namespace {

constexpr char const WRITES_WORLD[] = "norvane-writes";
constexpr char const WRITES_HANDLER[] = "norvaneWrites";

// Reports the root's "data-write-in-flight" attribute at document start and on every change of it.
constexpr char const WRITES_SCRIPT[] = R"js((function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.norvaneWrites;
  var root = document.documentElement;
  if (!handler || !root) return;
  var last = null;
  var report = function () {
    var inFlight = root.hasAttribute('data-write-in-flight');
    if (inFlight === last) return;
    last = inFlight;
    handler.postMessage(inFlight);
  };
  new MutationObserver(report).observe(root, { attributes: true, attributeFilter: ['data-write-in-flight'] });
  report();
})();)js";

constexpr char const HOLD_SCRIPT[] = "document.documentElement.setAttribute('data-window-closing', '');";

}

PageWrites::PageWrites(WebKitUserContentManager* content, Listener on_change)
    : m_content(content)
    , m_on_change(std::move(on_change))
{
    g_signal_connect(content, (std::string("script-message-received::") + WRITES_HANDLER).c_str(),
        G_CALLBACK(on_message), this);
    m_registered = webkit_user_content_manager_register_script_message_handler_in_world(content, WRITES_HANDLER, WRITES_WORLD);
    WebKitUserScript* script = webkit_user_script_new_for_world(WRITES_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, WRITES_WORLD, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

PageWrites::~PageWrites()
{
    g_signal_handlers_disconnect_by_data(m_content, this);
}

void PageWrites::hold_new_writes(WebKitWebView* view) const
{
    webkit_web_view_evaluate_javascript(view, HOLD_SCRIPT, -1, WRITES_WORLD, nullptr, nullptr, nullptr, nullptr);
}

void PageWrites::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, void* self_ptr)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (jsc_value_is_boolean(value))
        static_cast<PageWrites*>(self_ptr)->follow(jsc_value_to_boolean(value));
}

void PageWrites::follow(bool in_flight)
{
    if (m_in_flight == in_flight)
        return;
    m_in_flight = in_flight;
    if (m_on_change)
        m_on_change(in_flight);
}

}
