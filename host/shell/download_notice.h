#pragma once

#include "glib/gobject_ptr.h"
#include "opener/opener_plugin.h"

#include <string>

struct _GtkWidget;
struct _GtkOverlay;

namespace norvane::shell {

// The window's own notice about downloads, drawn by the host over the bottom of the web view: the
// saved file's name and folder with a button that opens the folder, or that a download failed. It
// hides itself after a few seconds; a newer download replaces it. Each text also goes to standard
// output, as the host's download lines always have.
class DownloadNotice {
public:
    // `overlay` is the GtkOverlay holding the web view; `open_folder` gets the folder's file: URI.
    DownloadNotice(_GtkWidget* overlay, opener::UrlLauncher open_folder);
    ~DownloadNotice();
    DownloadNotice(DownloadNotice const&) = delete;
    DownloadNotice& operator=(DownloadNotice const&) = delete;

    void show_saved(std::string const& path);
    void show_failed(std::string const& name);
    // The page's colour theme: the notice takes its popup colours.
    void set_dark(bool dark);

private:
    enum class Kind { Saved, Failed };
    void show(Kind kind, std::string const& text);
    void hide();
    void repaint_page();
    static void on_open_clicked(_GtkWidget* button, void* self);
    static void on_close_clicked(_GtkWidget* button, void* self);
    static int on_child_position(_GtkOverlay* overlay, _GtkWidget* child, void* place, void* self);
    static int on_timeout(void* self);

    opener::UrlLauncher m_open_folder;
    // Held so that the window's destruction leaves them valid until the notice goes.
    glib::GObjectPtr<_GtkWidget> m_overlay;
    glib::GObjectPtr<_GtkWidget> m_box;
    glib::GObjectPtr<_GtkWidget> m_open_button;
    glib::GObjectPtr<_GtkWidget> m_close_button;
    _GtkWidget* m_label = nullptr;
    std::string m_folder;
    unsigned m_timer = 0;
};

}
