#pragma once

#include <string>

struct _WebKitWebView;
struct _WebKitFileChooserRequest;

namespace norvane::shell {

// The chooser behind the page's file fields: a Russian title (WebKit's own is English only) and the
// downloads folder to start in, where the lists' exports are, instead of GTK's recent files.
class FileChooser {
public:
    FileChooser(_WebKitWebView* view, std::string folder);
    ~FileChooser();
    FileChooser(FileChooser const&) = delete;
    FileChooser& operator=(FileChooser const&) = delete;

private:
    static int on_run(_WebKitWebView* view, _WebKitFileChooserRequest* request, void* self);

    _WebKitWebView* m_view;
    std::string m_folder;
};

}
