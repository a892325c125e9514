#pragma once

#include <functional>

struct _WebKitUserContentManager;
struct _WebKitJavascriptResult;
struct _WebKitWebView;

namespace norvane::shell {

// Follows whether the page has a write to the backend in flight: the page marks its root element
// with the "data-write-in-flight" attribute from the request until what the answer settled is
// recorded. As for the theme, a script of a world of its own reports it; the page's scripts cannot
// reach its message handler, and it carries nothing but the flag. A new document starts without one.
class PageWrites {
public:
    using Listener = std::function<void(bool in_flight)>;

    PageWrites(_WebKitUserContentManager* content, Listener on_change);
    ~PageWrites();
    PageWrites(PageWrites const&) = delete;
    PageWrites& operator=(PageWrites const&) = delete;

    bool registered() const { return m_registered; }
    bool in_flight() const { return m_in_flight; }

    // Marks the page's root with "data-window-closing", from the same world: the page starts no
    // further write, so a closing window waits for the answer in flight and nothing after it.
    void hold_new_writes(_WebKitWebView* view) const;

private:
    static void on_message(_WebKitUserContentManager* content, _WebKitJavascriptResult* result, void* self);
    void follow(bool in_flight);

    _WebKitUserContentManager* m_content;
    Listener m_on_change;
    bool m_registered = false;
    bool m_in_flight = false;
};

}
