#pragma once

#include <functional>

#include "root_flag.h"

struct _WebKitUserContentManager;
struct _GtkWidget;

namespace norvane::shell {

// Follows the page's colour theme (the "dark" class on its root element) for the window's native
// surfaces: GTK's dark variant for the web view's select popups, the file chooser and the date
// picker, the page's popup colours for the select popups, and `on_change` for the host's notice.
class PageTheme {
public:
    using Listener = std::function<void(bool dark)>;

    PageTheme(_GtkWidget* view, _WebKitUserContentManager* content, Listener on_change);
    PageTheme(PageTheme const&) = delete;
    PageTheme& operator=(PageTheme const&) = delete;

    bool registered() const { return m_flag.registered(); }

private:
    void follow(bool dark);

    RootFlag m_flag;
    _GtkWidget* m_view;
    Listener m_on_change;
    int m_dark = -1; // not known until the first page reports
};

}
