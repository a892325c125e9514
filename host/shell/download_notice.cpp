#include "download_notice.h"

#include "downloads.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace norvane::shell {

namespace {

constexpr unsigned SHOWN_SECONDS = 12;
constexpr int OPEN_FOLDER = 1;

}

DownloadNotice::DownloadNotice(GtkWidget* overlay, opener::UrlLauncher open_folder)
    : m_open_folder(std::move(open_folder))
{
    GtkWidget* bar = gtk_info_bar_new();
    m_bar = glib::GObjectPtr<GtkWidget>::retain(bar);
    gtk_widget_set_name(bar, "download-notice");
    gtk_widget_set_halign(bar, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(bar, GTK_ALIGN_END);
    gtk_widget_set_margin_bottom(bar, 16);
    gtk_info_bar_set_show_close_button(GTK_INFO_BAR(m_bar.get()), TRUE);
    m_open_button = gtk_info_bar_add_button(GTK_INFO_BAR(m_bar.get()), "_Открыть папку", OPEN_FOLDER);
    m_label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(m_label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(m_label), 60);
    gtk_label_set_xalign(GTK_LABEL(m_label), 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_bar.get()))), m_label);
    gtk_info_bar_set_revealed(GTK_INFO_BAR(m_bar.get()), FALSE);
    g_signal_connect(bar, "response", G_CALLBACK(on_response), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar);
}

DownloadNotice::~DownloadNotice()
{
    if (m_timer)
        g_source_remove(m_timer);
    g_signal_handlers_disconnect_by_data(m_bar.get(), this);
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

void DownloadNotice::show(Kind kind, std::string const& text)
{
    std::printf("download notice: %s\n", text.c_str());
    std::fflush(stdout);
    gtk_label_set_text(GTK_LABEL(m_label), text.c_str());
    gtk_info_bar_set_message_type(GTK_INFO_BAR(m_bar.get()), kind == Kind::Saved ? GTK_MESSAGE_INFO : GTK_MESSAGE_ERROR);
    gtk_widget_show_all(m_bar.get());
    gtk_widget_set_visible(m_open_button, kind == Kind::Saved);
    gtk_info_bar_set_revealed(GTK_INFO_BAR(m_bar.get()), TRUE);
    if (m_timer)
        g_source_remove(m_timer);
    m_timer = g_timeout_add_seconds(SHOWN_SECONDS, on_timeout, this);
}

void DownloadNotice::hide()
{
    if (m_timer)
        g_source_remove(m_timer);
    m_timer = 0;
    gtk_info_bar_set_revealed(GTK_INFO_BAR(m_bar.get()), FALSE);
}

void DownloadNotice::on_response(GtkWidget*, int response, void* self_ptr)
{
    auto* self = static_cast<DownloadNotice*>(self_ptr);
    if (response == OPEN_FOLDER && self->m_open_folder && !self->m_folder.empty()) {
        glib::CharPtr uri(g_filename_to_uri(self->m_folder.c_str(), nullptr, nullptr));
        if (Status opened = self->m_open_folder(uri.str()); !opened) {
            std::fprintf(stderr, "download notice: %s\n", opened.error().message.c_str());
            self->show(Kind::Failed, folder_not_opened_text(self->m_folder));
            return;
        }
    }
    self->hide();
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
