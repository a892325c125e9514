/*
 * For each flag, builds a script that evaluates a test expression over the root element and posts
 * the result to a named handler. Registers that handler and that script in one world, and routes
 * the messages back to the owner's listener. The script posts only when the value differs from the
 * last one it posted: once at start, then from a MutationObserver limited to one attribute. The
 * signal is connected with this object as its data and disconnected in the destructor, so later
 * messages do not reach a destroyed flag.
 */
#include "root_flag.h"

#include <webkit2/webkit2.h>

namespace norvane::shell {

namespace {

// The handler, test and attribute are pasted into the source exactly as given. If the handler or
// the root element is missing, the script returns early and the flag never reports.
std::string report_script(char const* handler, char const* test, char const* attribute)
{
    return std::string(R"js((function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)js")
        + handler + R"js(;
  var root = document.documentElement;
  if (!handler || !root) return;
  var last = null;
  var report = function () {
    var value = )js"
        + test + R"js(;
    if (value === last) return;
    last = value;
    handler.postMessage(value);
  };
  new MutationObserver(report).observe(root, { attributes: true, attributeFilter: [')js"
        + attribute + R"js('] });
  report();
})();)js";
}

}

RootFlag::RootFlag(WebKitUserContentManager* content, char const* world, char const* handler, char const* test,
    char const* attribute, Listener on_report)
    : m_content(content)
    , m_world(world)
    , m_on_report(std::move(on_report))
{
    // The signal detail limits this connection to messages for this one handler, so several flags
    // on one manager each receive only their own.
    g_signal_connect(content, (std::string("script-message-received::") + handler).c_str(), G_CALLBACK(on_message), this);
    // The result is kept for registered(). If registration fails, the script is still added, but
    // it finds no handler in the world and returns early.
    m_registered = webkit_user_content_manager_register_script_message_handler_in_world(content, handler, world);
    std::string const source = report_script(handler, test, attribute);
    WebKitUserScript* script = webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // add_script keeps its own reference on the manager's side, so the one from
    // webkit_user_script_new_for_world is dropped here.
    webkit_user_script_unref(script);
}

RootFlag::~RootFlag()
{
    g_signal_handlers_disconnect_by_data(m_content, this);
}

void RootFlag::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, void* self_ptr)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    auto* self = static_cast<RootFlag*>(self_ptr);
    // Messages that are not booleans are ignored, so a test expression that yields any other type
    // reports nothing.
    if (jsc_value_is_boolean(value) && self->m_on_report)
        self->m_on_report(jsc_value_to_boolean(value));
}

}
