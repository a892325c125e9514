#pragma once

#include <functional>

struct _WebKitUserContentManager;
struct _WebKitJavascriptResult;
struct _GtkWidget;

namespace norvane::shell {

// Follows the page's colour theme (the "dark" class on its root element) for the window's native
// surfaces: GTK's dark variant for the web view's select popups, the file chooser and the date
// picker, the page's popup colours for the select popups, and `on_change` for the host's notice. A script of a world of its own reports the
// class; the page's scripts cannot reach its message handler, and it carries nothing but the flag.
class PageTheme {
public:
    using Listener = std::function<void(bool dark)>;

    PageTheme(_GtkWidget* view, _WebKitUserContentManager* content, Listener on_change);
    ~PageTheme();
    PageTheme(PageTheme const&) = delete;
    PageTheme& operator=(PageTheme const&) = delete;

    bool registered() const { return m_registered; }

private:
    static void on_message(_WebKitUserContentManager* content, _WebKitJavascriptResult* result, void* self);
    void follow(bool dark);

    _WebKitUserContentManager* m_content;
    _GtkWidget* m_view;
    Listener m_on_change;
    bool m_registered = false;
    int m_dark = -1; // not known until the first page reports
};

}
