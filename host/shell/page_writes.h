#pragma once

#include <functional>

#include "root_flag.h"

struct _WebKitUserContentManager;
struct _WebKitWebView;

namespace norvane::shell {

// Follows whether the page has a write to the backend in flight: the page marks its root element
// with the "data-write-in-flight" attribute from the request until what the answer settled is
// recorded. A new document starts without one.
class PageWrites {
public:
    using Listener = std::function<void(bool in_flight)>;

    PageWrites(_WebKitUserContentManager* content, Listener on_change);
    PageWrites(PageWrites const&) = delete;
    PageWrites& operator=(PageWrites const&) = delete;

    bool registered() const { return m_flag.registered(); }
    bool in_flight() const { return m_in_flight; }

    // Marks the page's root with "data-window-closing", from the same world: the page starts no
    // further write, so a closing window waits for the answer in flight and nothing after it.
    void hold_new_writes(_WebKitWebView* view) const;

private:
    void follow(bool in_flight);

    RootFlag m_flag;
    Listener m_on_change;
    bool m_in_flight = false;
};

}
