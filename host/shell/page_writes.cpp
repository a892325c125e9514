#include "page_writes.h"

#include <webkit2/webkit2.h>

namespace norvane::shell {

namespace {

constexpr char const WRITES_WORLD[] = "norvane-writes";
constexpr char const WRITES_HANDLER[] = "norvaneWrites";
constexpr char const WRITES_ATTRIBUTE[] = "data-write-in-flight";
constexpr char const WRITES_TEST[] = "root.hasAttribute('data-write-in-flight')";

constexpr char const HOLD_SCRIPT[] = "document.documentElement.setAttribute('data-window-closing', '');";

}

PageWrites::PageWrites(WebKitUserContentManager* content, Listener on_change)
    : m_flag(content, WRITES_WORLD, WRITES_HANDLER, WRITES_TEST, WRITES_ATTRIBUTE, [this](bool in_flight) { follow(in_flight); })
    , m_on_change(std::move(on_change))
{
}

void PageWrites::hold_new_writes(WebKitWebView* view) const
{
    webkit_web_view_evaluate_javascript(view, HOLD_SCRIPT, -1, m_flag.world(), nullptr, nullptr, nullptr, nullptr);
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
