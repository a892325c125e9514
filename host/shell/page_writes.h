#pragma once

#include <functional>

#include "close_wait.h"
#include "root_flag.h"

struct _WebKitUserContentManager;
struct _WebKitWebView;

namespace norvane::shell {

// Follows whether the page has a write in flight: the page marks its root element with the
// "data-write-in-flight" attribute from a request to the backend until what the answer settled is
// recorded, with the value "recording" while it records an answer it has, and while it saves the
// session in the vault, with the value "saving" when no answer is being recorded. A new document
// starts without one.
class PageWrites {
public:
    using Listener = std::function<void(PageWrite state)>;

    PageWrites(_WebKitUserContentManager* content, Listener on_change);
    PageWrites(PageWrites const&) = delete;
    PageWrites& operator=(PageWrites const&) = delete;

    bool registered() const { return m_in_flight.registered() && m_recording.registered() && m_saving.registered(); }
    PageWrite state() const;

    // Marks the page's root with "data-window-closing", from the same world: the page starts no
    // further write, so a closing window waits for the answer in flight and nothing after it.
    void hold_new_writes(_WebKitWebView* view) const;

private:
    void follow(bool& fact, bool value);

    RootFlag m_in_flight;
    RootFlag m_recording;
    RootFlag m_saving;
    Listener m_on_change;
    bool m_is_in_flight = false;
    bool m_is_recording = false;
    bool m_is_saving = false;
};

}
