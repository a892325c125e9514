#pragma once

#include <functional>
#include <string>

struct _WebKitUserContentManager;
struct _WebKitJavascriptResult;

namespace norvane::shell {

// Follows one yes-or-no fact about the page's root element. A script of a world of its own, injected
// into the top frame at document start, reports it at once and on every change of the watched
// attribute; the page's scripts cannot reach the world's message handler, and the message carries
// nothing but the flag. A new document reports again from the start.
class RootFlag {
public:
    using Listener = std::function<void(bool)>;

    // `test` is a script expression over `root` (the document element); `attribute` is the root's
    // attribute whose changes may change it.
    RootFlag(_WebKitUserContentManager* content, char const* world, char const* handler, char const* test,
        char const* attribute, Listener on_report);
    ~RootFlag();
    RootFlag(RootFlag const&) = delete;
    RootFlag& operator=(RootFlag const&) = delete;

    bool registered() const { return m_registered; }
    char const* world() const { return m_world; }

private:
    static void on_message(_WebKitUserContentManager* content, _WebKitJavascriptResult* result, void* self);

    _WebKitUserContentManager* m_content;
    char const* m_world;
    Listener m_on_report;
    bool m_registered = false;
};

}
