#include "page_theme.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace norvane::shell {

namespace {

constexpr char const THEME_WORLD[] = "norvane-theme";
constexpr char const THEME_HANDLER[] = "norvaneTheme";
// The page sets the root's "dark" class before its first render and on each change of theme.
constexpr char const THEME_TEST[] = "root.classList.contains('dark')";

// The web view's select popups are GTK tree views in windows attached to the web view; they take
// the page's popup colours: the list in the popover colour, the highlighted row in the accent colours
// (a tree view's :hover is the whole list, so only the selected row is styled).
// One style for both themes, chosen by a class on the web view: loading a new style sheet at each
// change left the page undrawn for seconds.
constexpr char const POPUP_CSS[] = R"css(
webkitwebview window treeview.view { background-color: #faf7f0; color: #14171b; }
webkitwebview window treeview.view:selected {
  background-color: #efeadf;
  color: #876a2e;
}
webkitwebview.dark window treeview.view { background-color: #1e2227; color: #f4f1ea; }
webkitwebview.dark window treeview.view:selected {
  background-color: #1e2227;
  color: #c8a95c;
}
)css";

}

PageTheme::PageTheme(GtkWidget* view, WebKitUserContentManager* content, Listener on_change)
    : m_flag(content, THEME_WORLD, THEME_HANDLER, THEME_TEST, "class", [this](bool dark) { follow(dark); })
    , m_view(view)
    , m_on_change(std::move(on_change))
{
    GtkCssProvider* popup_style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(popup_style, POPUP_CSS, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(popup_style),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(popup_style);
}

void PageTheme::follow(bool dark)
{
    if (m_dark == int(dark))
        return;
    m_dark = int(dark);
    // GTK's own widgets have no other way to the page's colours than the theme's dark variant.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", gboolean(dark), nullptr);
    GtkStyleContext* view_style = gtk_widget_get_style_context(m_view);
    if (dark)
        gtk_style_context_add_class(view_style, "dark");
    else
        gtk_style_context_remove_class(view_style, "dark");
    std::printf("window theme: %s\n", dark ? "dark" : "light");
    std::fflush(stdout);
    if (m_on_change)
        m_on_change(dark);
}

}
