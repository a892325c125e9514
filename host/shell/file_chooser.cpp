/*
 * Answers the web view's file-field requests with a GTK open dialog of its own. on_run, connected
 * in the constructor, builds a modal dialog, starts it in the given folder and passes the request,
 * with an extra reference, to on_response. on_response either hands the chosen paths to WebKit or
 * cancels the request, and destroys the dialog in both cases. The destructor disconnects the
 * handlers bound to this object.
 */
#include "file_chooser.h"

#include "glib/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <vector>

namespace norvane::shell {

namespace {

constexpr char const TITLE[] = "Выберите файл";

void on_response(GtkDialog* dialog, int response, gpointer request_ptr)
{
    // Takes over the reference added in on_run, so the request is released when this returns,
    // however the dialog ended.
    auto request = glib::GObjectPtr<WebKitFileChooserRequest>::adopt(static_cast<WebKitFileChooserRequest*>(request_ptr));
    // Any answer other than Open, closing the window included, cancels the request.
    if (response != GTK_RESPONSE_ACCEPT) {
        webkit_file_chooser_request_cancel(request.get());
        gtk_widget_destroy(GTK_WIDGET(dialog));
        return;
    }
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<char const*> files;
    for (GSList* item = chosen; item; item = item->next)
        files.push_back(static_cast<char const*>(item->data));
    // WebKit reads the list up to this null pointer.
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request.get(), files.data());
    // The names are freed only after WebKit has been given them.
    g_slist_free_full(chosen, g_free);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}

FileChooser::FileChooser(WebKitWebView* view, std::string folder)
    : m_view(view)
    , m_folder(std::move(folder))
{
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run), this);
}

FileChooser::~FileChooser()
{
    if (WEBKIT_IS_WEB_VIEW(m_view))
        g_signal_handlers_disconnect_by_data(m_view, this);
}

int FileChooser::on_run(WebKitWebView* view, WebKitFileChooserRequest* request, void* self_ptr)
{
    auto* self = static_cast<FileChooser*>(self_ptr);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWidget* dialog = gtk_file_chooser_dialog_new(TITLE, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
        GTK_FILE_CHOOSER_ACTION_OPEN, "_Отмена", GTK_RESPONSE_CANCEL, "_Открыть", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, webkit_file_chooser_request_get_select_multiple(request));
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
        gtk_file_chooser_set_filter(chooser, filter);
    std::error_code error;
    // The error_code form keeps a missing or unreadable folder from throwing; the home folder is
    // used instead.
    std::string const& start = std::filesystem::is_directory(self->m_folder, error) ? self->m_folder : g_get_home_dir();
    gtk_file_chooser_set_current_folder(chooser, start.c_str());
    // The request lives until the answer: WebKit waits for it.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), g_object_ref(request));
    gtk_widget_show(dialog);
    // TRUE claims the request, so WebKit shows no dialog of its own; the answer arrives later in
    // on_response.
    return TRUE;
}

}
