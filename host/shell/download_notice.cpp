#include "download_notice.h"

#include "downloads.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

namespace norvane::shell {

namespace {

constexpr unsigned SHOWN_SECONDS = 12;
constexpr int EDGE_GAP = 16;
// The page's sidebar (15rem), whose foot holds the workspace switcher: the notice stands right of it.
constexpr int PAGE_SIDEBAR_WIDTH = 240;

// The page's popup colours (select popups, toasts) in both themes, so the notice looks like one of
// them. GTK's CSS knows no eight-digit hex colours: the translucent borders are rgba().
constexpr char const NOTICE_CSS[] = R"css(
#download-notice {
  background-color: #faf7f0;
  color: #14171b;
  border: 1px solid rgba(20, 23, 27, 0.12);
  border-radius: 4px;
  padding: 8px 8px 8px 16px;
}
#download-notice label { color: #14171b; }
#download-notice.failed label { color: #c0604f; }
#download-notice button {
  background-image: none;
  background-color: #ebe5d9;
  color: #14171b;
  border: 1px solid rgba(20, 23, 27, 0.16);
  border-radius: 0;
  box-shadow: none;
  text-shadow: none;
  -gtk-icon-shadow: none;
  outline-color: #9c7a36;
  padding: 4px 12px;
}
#download-notice button label { color: inherit; }
#download-notice button:hover { background-color: #efeadf; color: #876a2e; }
#download-notice button.close { padding: 4px 8px; }
#download-notice.dark { background-color: #1e2227; color: #f4f1ea; border-color: rgba(244, 241, 234, 0.10); }
#download-notice.dark label { color: #f4f1ea; }
#download-notice.dark.failed label { color: #c66e5e; }
#download-notice.dark button {
  background-color: #0b0d0f;
  color: #f4f1ea;
  border-color: rgba(244, 241, 234, 0.14);
  outline-color: #c8a95c;
}
#download-notice.dark button label { color: inherit; }
#download-notice.dark button:hover { background-color: #1e2227; color: #c8a95c; }
)css";

void install_notice_style()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, NOTICE_CSS, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void set_class(GtkWidget* widget, char const* name, bool on)
{
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    if (on)
        gtk_style_context_add_class(style, name);
    else
        gtk_style_context_remove_class(style, name);
}

}

DownloadNotice::DownloadNotice(GtkWidget* overlay, opener::UrlLauncher open_folder)
    : m_open_folder(std::move(open_folder))
    , m_overlay(glib::GObjectPtr<GtkWidget>::retain(overlay))
{
    install_notice_style();
    // A plain box shown and hidden at once: an animated reveal left the web view's pixels under the
    // notice unpainted on X servers without compositing.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    m_box = glib::GObjectPtr<GtkWidget>::retain(box);
    gtk_widget_set_name(box, "download-notice");
    gtk_widget_set_no_show_all(box, TRUE);

    m_label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(m_label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(m_label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(m_label), 60);
    gtk_label_set_xalign(GTK_LABEL(m_label), 0);
    gtk_widget_set_hexpand(m_label, TRUE);
    gtk_box_pack_start(GTK_BOX(box), m_label, TRUE, TRUE, 0);

    GtkWidget* open = gtk_button_new_with_mnemonic("_Открыть папку");
    m_open_button = glib::GObjectPtr<GtkWidget>::retain(open);
    gtk_widget_set_valign(open, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(box), open, FALSE, FALSE, 0);
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    m_close_button = glib::GObjectPtr<GtkWidget>::retain(close);
    gtk_widget_set_tooltip_text(close, "Закрыть");
    gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
    set_class(close, "close", true);
    gtk_box_pack_start(GTK_BOX(box), close, FALSE, FALSE, 0);
    gtk_widget_show(m_label);
    gtk_widget_show(close);

    g_signal_connect(open, "clicked", G_CALLBACK(on_open_clicked), this);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close_clicked), this);
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(on_child_position), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), box);
}

DownloadNotice::~DownloadNotice()
{
    if (m_timer)
        g_source_remove(m_timer);
    g_signal_handlers_disconnect_by_data(m_open_button.get(), this);
    g_signal_handlers_disconnect_by_data(m_close_button.get(), this);
    g_signal_handlers_disconnect_by_data(m_overlay.get(), this);
}

void DownloadNotice::show_saved(std::string const& path)
{
    m_folder = download_folder_of(path);
    show(Kind::Saved, saved_notice_text(path));
}

void DownloadNotice::show_failed(std::string const& name)
{
    show(Kind::Failed, failed_notice_text(name));
}

void DownloadNotice::set_dark(bool dark)
{
    set_class(m_box.get(), "dark", dark);
}

void DownloadNotice::show(Kind kind, std::string const& text)
{
    std::printf("download notice: %s\n", text.c_str());
    std::fflush(stdout);
    gtk_label_set_text(GTK_LABEL(m_label), unbroken_paths(text).c_str());
    set_class(m_box.get(), "failed", kind == Kind::Failed);
    gtk_widget_set_visible(m_open_button.get(), kind == Kind::Saved);
    gtk_widget_show(m_box.get());
    // A new text may make the notice smaller: the page under the part it left is drawn again.
    repaint_page();
    if (m_timer)
        g_source_remove(m_timer);
    m_timer = g_timeout_add_seconds(SHOWN_SECONDS, on_timeout, this);
}

void DownloadNotice::hide()
{
    if (m_timer)
        g_source_remove(m_timer);
    m_timer = 0;
    gtk_widget_hide(m_box.get());
    repaint_page();
}

// The web view draws the place the notice leaves only when asked: without this it kept the
// window's background there until the pointer moved over it.
void DownloadNotice::repaint_page()
{
    if (GtkWidget* page = gtk_bin_get_child(GTK_BIN(m_overlay.get())))
        gtk_widget_queue_draw(page);
}

void DownloadNotice::on_open_clicked(GtkWidget*, void* self_ptr)
{
    auto* self = static_cast<DownloadNotice*>(self_ptr);
    if (self->m_open_folder && !self->m_folder.empty()) {
        glib::CharPtr uri(g_filename_to_uri(self->m_folder.c_str(), nullptr, nullptr));
        if (Status opened = self->m_open_folder(uri.str()); !opened) {
            std::fprintf(stderr, "download notice: %s\n", opened.error().message.c_str());
            self->show(Kind::Failed, folder_not_opened_text(self->m_folder));
            return;
        }
    }
    self->hide();
}

void DownloadNotice::on_close_clicked(GtkWidget*, void* self_ptr)
{
    static_cast<DownloadNotice*>(self_ptr)->hide();
}

// The notice's place is exactly its own size, centred over the bottom edge of the page's main area:
// the overlay's default took the height of the text wrapped at its narrowest and left an empty block
// above it.
int DownloadNotice::on_child_position(GtkOverlay* overlay, GtkWidget* child, void* place_ptr, void* self_ptr)
{
    auto* self = static_cast<DownloadNotice*>(self_ptr);
    auto* place = static_cast<GdkRectangle*>(place_ptr);
    if (child != self->m_box.get())
        return FALSE;
    int const window_width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
    int const room_height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
    int const room_left = std::min(PAGE_SIDEBAR_WIDTH, window_width / 2);
    int const room_width = window_width - room_left;
    int min_width = 0, natural_width = 0;
    gtk_widget_get_preferred_width(child, &min_width, &natural_width);
    int const width = std::max(min_width, std::min(natural_width, room_width - 2 * EDGE_GAP));
    int min_height = 0, natural_height = 0;
    gtk_widget_get_preferred_height_for_width(child, width, &min_height, &natural_height);
    place->width = width;
    place->height = std::max(min_height, natural_height);
    place->x = std::max(0, std::min(room_left + (room_width - width) / 2, window_width - width));
    place->y = std::max(0, room_height - place->height - EDGE_GAP);
    return TRUE;
}

int DownloadNotice::on_timeout(void* self_ptr)
{
    auto* self = static_cast<DownloadNotice*>(self_ptr);
    // Cleared first, so hide() does not remove the source that is running.
    self->m_timer = 0;
    self->hide();
    return G_SOURCE_REMOVE;
}

}
