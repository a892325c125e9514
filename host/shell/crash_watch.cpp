/*
 * Reacts to each unexpected end of the web view's process by reloading the start page or, after
 * CRASH_LIMIT ends within CRASH_WINDOW, loading a static page that links back to it. CrashWatch
 * keeps a reference to the view and connects its handler with itself as data, then disconnects by
 * that pointer in its destructor so no callback reaches a freed watch.
 */
#include "crash_watch.h"

#include <webkit2/webkit2.h>

#include <cstdio>

namespace norvane::shell {

CrashResponse CrashCounter::record(Clock::time_point at)
{
    // Drops crash times a whole window or more before this one; times must arrive in
    // non-decreasing order for the front to be the oldest.
    while (!m_recent.empty() && at - m_recent.front() >= CRASH_WINDOW)
        m_recent.pop_front();
    m_recent.push_back(at);
    // Crashes at 0 s and 20 s reload and a third at 40 s shows the message, while a later one at
    // 90 s keeps only 40 s and itself and reloads.
    return int(m_recent.size()) >= CRASH_LIMIT ? CrashResponse::ShowMessage : CrashResponse::Reload;
}

std::string crash_message_page(std::string_view start_uri)
{
    std::string page = R"(<!doctype html>
<html lang="ru"><head><meta charset="utf-8"><title>Norvane CRM</title>
<style>
html,body{height:100%;margin:0;background:#0b0d0f;color:#f4f1ea;font:15px/1.5 system-ui,sans-serif}
body{display:flex;align-items:center;justify-content:center}
main{max-width:28rem;padding:2rem;text-align:center}
h1{font-size:1.125rem;font-weight:600;margin:0 0 .75rem}
p{margin:0 0 1.25rem;color:#8a8780}
a{color:#c8a95c}
</style></head><body><main>
<h1>Окно перестало отвечать</h1>
<p>Встроенный браузер несколько раз подряд завершился с ошибкой. Изменения, сделанные без связи, сохранены на этом устройстве.</p>
<a href=")";
    page += start_uri;
    page += R"(">Загрузить снова</a>
</main></body></html>
)";
    return page;
}

CrashWatch::CrashWatch(WebKitWebView* view, std::string start_uri)
    : m_view(glib::GObjectPtr<WebKitWebView>::retain(view))
    , m_start_uri(std::move(start_uri))
{
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

CrashWatch::~CrashWatch()
{
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
}

void CrashWatch::on_terminated(WebKitWebView* view, int reason, void* self_ptr)
{
    auto* self = static_cast<CrashWatch*>(self_ptr);
    // An end that the host asked for itself is not a crash.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    char const* cause = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit" : "crashed";
    if (self->m_counter.record(CrashCounter::Clock::now()) == CrashResponse::Reload) {
        std::fprintf(stderr, "web view: the web process %s; reloading the application\n", cause);
        webkit_web_view_load_uri(view, self->m_start_uri.c_str());
    } else {
        std::fprintf(stderr, "web view: the web process %s again; not reloading\n", cause);
        webkit_web_view_load_html(view, crash_message_page(self->m_start_uri).c_str(), nullptr);
    }
}

}
