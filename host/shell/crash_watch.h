#pragma once

#include "glib/gobject_ptr.h"

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace norvane::shell {

enum class CrashResponse { Reload, ShowMessage };

// Decides what an unexpected end of the web process leads to: the page is reloaded, unless it
// already ended CRASH_LIMIT - 1 times within the last CRASH_WINDOW, so a page that crashes at
// once is not reloaded in a loop.
class CrashCounter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int CRASH_LIMIT = 3;
    static constexpr std::chrono::seconds CRASH_WINDOW { 60 };

    CrashResponse record(Clock::time_point at);

private:
    std::deque<Clock::time_point> m_recent;
};

// The page shown in the window instead of the application once reloading has stopped; its link
// loads the start page again.
std::string crash_message_page(std::string_view start_uri);

// Watches the window's web view: when its web process crashes or is killed for its memory, the
// start page is loaded again (the session and the local data come back from the web view's
// storage); too many crashes in a row show a message instead.
class CrashWatch {
public:
    CrashWatch(WebKitWebView* view, std::string start_uri);
    ~CrashWatch();
    CrashWatch(CrashWatch const&) = delete;
    CrashWatch& operator=(CrashWatch const&) = delete;

private:
    static void on_terminated(WebKitWebView* view, int reason, void* self);

    glib::GObjectPtr<WebKitWebView> m_view;
    std::string m_start_uri;
    CrashCounter m_counter;
};

}
