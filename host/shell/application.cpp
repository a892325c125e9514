/*
 * Runs the single-window desktop shell. run() adds the core plugins, hands each plugin its scope,
 * then create_window builds the WebKit data manager, web context, content manager, web view and
 * GTK window from the manifest's first window. Requests on the application's scheme are served
 * from the embedded assets. The page's bridge messages pass the gate and dispatcher and run on
 * GTask worker threads, with replies sent back on the main thread. Navigation stays on the
 * application's origin, with outside links handed to the opener plugin. Blob exports are saved
 * into reserved files in the downloads folder, and a close waits on PageWrites through a timer
 * chain.
 */
#include "application.h"

#include "app/host_plugins.h"
#include "assets/asset_server.h"
#include "bridge/diagnostic_throttle.h"
#include "core/desktop_folders.h"
#include "core/directories.h"
#include "crash_watch.h"
#include "download_notice.h"
#include "downloads.h"
#include "engine_settings.h"
#include "file_chooser.h"
#include "glib/gobject_ptr.h"
#include "opener/opener_plugin.h"
#include "origin.h"
#include "page_scripts.h"
#include "page_theme.h"
#include "page_writes.h"
#include "private_files.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <glib/gstdio.h>
#include <memory>
#include <utility>

namespace norvane::shell {

namespace {

using glib::GObjectPtr;
using nlohmann::json;

// When uri starts with ORIGIN but is not equal to it, it is longer, so uri[ORIGIN.size()] exists.
// Requiring '/' there refuses an address that only extends the origin's host name, e.g. ORIGIN
// followed by ".other".
bool is_own_page(std::string_view uri)
{
    return uri == ORIGIN || (uri.starts_with(ORIGIN) && uri[ORIGIN.size()] == '/');
}

// Resources of the application's own pages that are not served by the scheme itself. A frame's
// about:blank stays allowed: its document gets the frame guard at once, which detaches the frame
// before its creator can write into it. about:srcdoc is only ever a frame's document: never loaded.
bool is_own_resource(std::string_view uri)
{
    // A blob: address counts when the text after "blob:" is one of our pages, e.g. "blob:" +
    // ORIGIN + "/" followed by an id.
    return is_own_page(uri) || (uri.starts_with("blob:") && is_own_page(uri.substr(5))) || uri == "about:blank";
}

// Rebuilds the scope in the shape OpenerPlugin::set_global_scope reads, {"allow": [{"url": ...}],
// "deny": [...]}; each entry's url is the only field carried.
json scope_json(manifest::GlobalScope const& scope)
{
    json allow = json::array(), deny = json::array();
    for (auto const& s : scope.allow)
        allow.push_back({ { "url", s.url } });
    for (auto const& s : scope.deny)
        deny.push_back({ { "url", s.url } });
    return { { "allow", allow }, { "deny", deny } };
}

class Application;

// Keys of strings attached to a WebKitDownload with g_object_set_data_full, read back by the
// failed and finished handlers.
constexpr char const RESERVED_FILE[] = "norvane-reserved-file";
constexpr char const SUGGESTED_NAME[] = "norvane-suggested-name";

// Requests with a wrong key get no answer, but a page posting them in a loop must not hold the
// host's memory: only the newest few replies are kept, and WebKit settles each one let go.
constexpr std::size_t MAX_UNANSWERED = 32;
constexpr auto DROPPED_LINE_INTERVAL = std::chrono::seconds(10);

// Releases the reference taken in on_script_message when HeldReply is dropped from m_unanswered.
struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using HeldReply = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

// One bridge request running on a worker thread.
struct Job {
    Application* app;
    bridge::Routed routed;
    // Set by run_job on the worker thread, read by on_job_done on the main thread.
    std::optional<Result<json>> result;
    // An extra reference taken in on_script_message and released at the end of on_job_done.
    WebKitScriptMessageReply* reply;
    // The page's JavaScript context, held so on_job_done can build the reply value in it.
    GObjectPtr<JSCContext> js;
};

class Application {
public:
    // m_gate and m_dispatcher are built from members initialised before them. This relies on the
    // declaration order at the end of the class: context, options, key and plugins come before
    // gate, and gate before dispatcher.
    Application(Builder builder, app::ApplicationContext context, RunOptions options)
        : m_context(std::move(context))
        , m_options(std::move(options))
        , m_invoke_key(builder.invoke_key())
        , m_plugins(std::move(builder.plugins()))
        , m_gate(m_context.capability)
        , m_dispatcher(m_invoke_key, m_gate, m_plugins)
        , m_serve(serve_settings(m_context.config.security))
    {
    }

    // Cancels a pending close check and disconnects the handlers that carry this as data from the
    // window (if not yet destroyed) and from the content manager.
    ~Application()
    {
        if (m_close_timeout != 0)
            g_source_remove(m_close_timeout);
        if (m_window)
            g_signal_handlers_disconnect_by_data(m_window, this);
        if (m_content)
            g_signal_handlers_disconnect_by_data(m_content.get(), this);
    }

    Status run()
    {
        // With null argc and argv, GTK reads no command-line options.
        if (!gtk_init_check(nullptr, nullptr))
            return Error { std::string(SETUP_FAILED), "cannot open the display" };

        // The shell's own plugins come after the registered ones, as the shell adds them when it runs.
        for (auto& plugin : app::core_plugins(m_context))
            m_plugins.add(std::move(plugin));
        // Each plugin whose name has an entry in the capability's global scopes receives that
        // entry as JSON; set_global_scope is not called for the others.
        for (auto const& plugin : m_plugins.all()) {
            auto scope = m_context.capability.global_scopes.find(std::string(plugin->name()));
            if (scope != m_context.capability.global_scopes.end())
                plugin->set_global_scope(scope_json(scope->second));
        }
        // Null when no plugin named "opener" exists or it has another type; on_decide_policy then
        // opens no outside link.
        m_opener = dynamic_cast<opener::OpenerPlugin*>(m_plugins.find("opener"));

        if (m_context.config.windows.empty())
            return Error { std::string(SETUP_FAILED), "the manifest names no window" };
        // Only the first window in the manifest is created.
        if (Status created = create_window(m_context.config.windows.front()); !created)
            return created;
        // Blocks until on_window_destroyed calls gtk_main_quit.
        gtk_main();
        return success();
    }

private:
    Status create_window(manifest::WindowSettings const& settings)
    {
        core::Directories directories(core::desktop_user_folders(), m_context.config.identifier);
        std::string data_dir = directories.app_local_data() + "/webview";
        std::string cache_dir = directories.app_cache() + "/webview";
        // The organisation's rows sit in plain text in the web view's storage: before the web view's
        // processes start (they inherit the umask), the host's folders are made the user's alone.
        m_user_umask = keep_new_files_private();
        // Parents come before their webview subfolders; a failure is only logged and setup goes
        // on.
        for (auto const& folder : { directories.app_local_data(), data_dir, directories.app_cache(), cache_dir }) {
            if (Status made = make_private_folder(folder, m_user_umask); !made)
                std::fprintf(stderr, "folders: %s\n", made.error().message.c_str());
        }
        m_data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
            "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
        m_web_context = GObjectPtr<WebKitWebContext>::adopt(
            webkit_web_context_new_with_website_data_manager(m_data_manager.get()));
        std::string scheme(SCHEME);
        // Russian is the application's only language: dates, numbers and the engine's own texts follow it.
        char const* const languages[] = { "ru-RU", "ru", nullptr };
        webkit_web_context_set_preferred_languages(m_web_context.get(), languages);
        configure_engine(m_web_context.get());
        // Every request on SCHEME reaches on_scheme_request with this Application. The next two
        // calls make WebKit treat the scheme as a secure context and let its pages make CORS
        // requests.
        webkit_web_context_register_uri_scheme(m_web_context.get(), scheme.c_str(), on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context.get());
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
        // Falls back to Home/Downloads when the desktop names no downloads folder, and to a
        // relative "Downloads" when even the home folder is unknown.
        m_download_folder = directories.resolve(core::BaseDirectory::Download)
                                .value_or((std::filesystem::path(directories.resolve(core::BaseDirectory::Home).value_or(""))
                                    / "Downloads")
                                        .string());
        g_signal_connect(m_web_context.get(), "download-started", G_CALLBACK(on_download_started), this);

        m_content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
        // The frame guard goes into every frame and the sweep into the top frame, both in
        // FRAME_GUARD_WORLD. Next come the bridge script and its extra scripts in BRIDGE_WORLD,
        // then the page-world scripts.
        add_script(SUB_FRAME_GUARD_SCRIPT, FRAME_GUARD_WORLD, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
        add_script(FRAME_SWEEP_SCRIPT, FRAME_GUARD_WORLD);
        add_script(bridge_script(m_invoke_key), BRIDGE_WORLD);
        for (auto const& script : m_options.bridge_world_scripts)
            add_script(script, BRIDGE_WORLD);
        add_script(bridge_page_script());
        add_script(LINK_INTERCEPTION_SCRIPT);
        for (auto const& script : m_context.plugin_scripts)
            add_script(script);
        for (auto const& script : m_options.extra_scripts)
            add_script(script);
        std::string handler(MESSAGE_HANDLER);
        std::string world(BRIDGE_WORLD);
        // The handler is registered in the BRIDGE_WORLD script world, where bridge_script runs,
        // not in the page's own world.
        if (!webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), handler.c_str(), world.c_str()))
            return Error { std::string(SETUP_FAILED), "cannot register the bridge's message handler" };
        // The detail after "::" limits the connection to messages sent to this handler name.
        g_signal_connect(m_content.get(), ("script-message-with-reply-received::" + handler).c_str(),
            G_CALLBACK(on_script_message), this);

        auto web_settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
        webkit_settings_set_enable_developer_extras(web_settings.get(), settings.devtools.value_or(false));
        webkit_settings_set_enable_javascript(web_settings.get(), !settings.javascript_disabled);
        webkit_settings_set_javascript_can_open_windows_automatically(web_settings.get(), false);
        webkit_settings_set_enable_write_console_messages_to_stdout(web_settings.get(), m_options.console_to_stdout);
        if (settings.user_agent)
            webkit_settings_set_user_agent(web_settings.get(), settings.user_agent->c_str());
        // Called after the manifest's values are set, so it has the last word on any setting both
        // touch.
        configure_engine_settings(web_settings.get());

        GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context.get(),
            "user-content-manager", m_content.get(), "settings", web_settings.get(), nullptr));
        if (!view)
            return Error { std::string(SETUP_FAILED), "cannot create the web view" };
        m_view = WEBKIT_WEB_VIEW(view);
        g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view, "create", G_CALLBACK(on_create), this);
        g_signal_connect(view, "drag-failed", G_CALLBACK(on_drag_failed), nullptr);
        g_signal_connect_after(view, "drag-end", G_CALLBACK(on_drag_end), nullptr);

        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // The pixbuf reads its RGBA pixels straight from default_window_icon, with rows of size *
        // 4 bytes and no destroy function, so that buffer, held by m_context, must outlive it.
        auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(m_context.default_window_icon.data(),
            GDK_COLORSPACE_RGB, TRUE, 8, manifest::DEFAULT_ICON_SIZE, manifest::DEFAULT_ICON_SIZE,
            manifest::DEFAULT_ICON_SIZE * 4, nullptr, nullptr));
        gtk_window_set_default_icon(icon.get());
        gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), int(settings.width), int(settings.height));
        GdkGeometry geometry {};
        int hints = 0;
        // Minimum and maximum sizes are passed only when both width and height are given; a lone
        // width or height is dropped.
        if (settings.min_width && settings.min_height) {
            geometry.min_width = int(*settings.min_width);
            geometry.min_height = int(*settings.min_height);
            hints |= GDK_HINT_MIN_SIZE;
        }
        if (settings.max_width && settings.max_height) {
            geometry.max_width = int(*settings.max_width);
            geometry.max_height = int(*settings.max_height);
            hints |= GDK_HINT_MAX_SIZE;
        }
        if (hints)
            gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GdkWindowHints(hints));
        gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);
        gtk_window_set_decorated(GTK_WINDOW(window), settings.decorations);
        gtk_window_set_position(GTK_WINDOW(window), settings.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), settings.skip_taskbar);
        gtk_window_set_keep_above(GTK_WINDOW(window), settings.always_on_top);
        gtk_window_set_accept_focus(GTK_WINDOW(window), settings.focusable);
        // The web view fills the window; the host's download notice lies over its bottom edge.
        GtkWidget* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(overlay), view);
        gtk_container_add(GTK_CONTAINER(window), overlay);
        // DownloadNotice exists before PageTheme, whose callback forwards the dark flag to it.
        m_download_notice = std::make_unique<DownloadNotice>(overlay, m_options.open_folder);
        m_file_chooser = std::make_unique<FileChooser>(m_view, m_download_folder);
        m_page_theme = std::make_unique<PageTheme>(view, m_content.get(), [this](bool dark) { m_download_notice->set_dark(dark); });
        if (!m_page_theme->registered())
            return Error { std::string(SETUP_FAILED), "cannot register the theme's message handler" };
        // Every change of the page's write state goes to follow_close.
        m_page_writes = std::make_unique<PageWrites>(m_content.get(), [this](PageWrite state) { follow_close(state); });
        if (!m_page_writes->registered())
            return Error { std::string(SETUP_FAILED), "cannot register the writes' message handler" };
        m_window = window;
        g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
        g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);

        // E.g. a window url "index.html" opens ORIGIN + "/index.html".
        std::string start = std::string(ORIGIN) + "/" + settings.url;
        m_crash_watch = std::make_unique<CrashWatch>(m_view, start);
        webkit_web_view_load_uri(m_view, start.c_str());
        if (settings.visible)
            gtk_widget_show_all(window);
        if (settings.maximized)
            gtk_window_maximize(GTK_WINDOW(window));
        if (settings.focus)
            gtk_window_present(GTK_WINDOW(window));
        // caller() passes this label with every bridge message.
        m_window_label = settings.label;
        return success();
    }

    // Scripts go into the top frame only, unless `frames` says otherwise; `world` empty: the page's own world.
    void add_script(std::string const& source, std::string_view world = {},
        WebKitUserContentInjectedFrames frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME)
    {
        // Copied so c_str() has a terminating NUL, which a string_view need not have.
        std::string world_name(world);
        WebKitUserScript* script = world.empty()
            ? webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(source.c_str(), frames,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world_name.c_str(), nullptr, nullptr);
        webkit_user_content_manager_add_script(m_content.get(), script);
        // The content manager keeps its own reference, so ours is dropped at once.
        webkit_user_script_unref(script);
    }

    // Answers each request synchronously from the embedded assets; g_bytes_new copies the body, so
    // the Response may go when this returns.
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        assets::Response response = assets::serve(*self->m_context.assets, self->m_serve, webkit_uri_scheme_request_get_uri(request));

        GBytes* body = g_bytes_new(response.body.data(), response.body.size());
        GObjectPtr<GInputStream> stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
        // The memory stream keeps its own reference to the bytes.
        g_bytes_unref(body);
        GObjectPtr<WebKitURISchemeResponse> answer = GObjectPtr<WebKitURISchemeResponse>::adopt(
            webkit_uri_scheme_response_new(stream.get(), gint64(response.body.size())));
        webkit_uri_scheme_response_set_status(answer.get(), guint(response.status), nullptr);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (auto const& [name, value] : response.headers) {
            // Content-Type also gets its own setter; every header, Content-Type included, still
            // goes into the header list.
            if (name == "Content-Type")
                webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
        // The response takes over the header list, so it is not freed here.
        webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
        webkit_uri_scheme_request_finish_with_response(request, answer.get());
    }

    bridge::Caller caller() const
    {
        char const* uri = webkit_web_view_get_uri(m_view);
        // The flag is false while the view has no URI or shows a page outside the application's
        // origin.
        return bridge::Caller { m_window_label, m_window_label, uri && is_own_page(uri) };
    }

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
        gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        json message;
        // A non-object value leaves message null, and text that does not parse becomes a discarded
        // value, since parse is called without exceptions; the dispatcher decides on either.
        if (jsc_value_is_object(value)) {
            glib::CharPtr text(jsc_value_to_json(value, 0));
            message = json::parse(text.str(), nullptr, false);
        }
        bridge::Decision decision = self->m_dispatcher.decide(message, self->caller());
        // A dropped request gets no answer. Its diagnostic is printed only when the throttle
        // admits it within DROPPED_LINE_INTERVAL, and its reply is held; at the 33rd held reply
        // the oldest is released.
        if (auto* dropped = std::get_if<bridge::Dropped>(&decision)) {
            if (auto line = self->m_dropped_lines.admit(dropped->diagnostic, bridge::DiagnosticThrottle::Clock::now()))
                std::fprintf(stderr, "%s\n", line->c_str());
            self->m_unanswered.emplace_back(webkit_script_message_reply_ref(reply));
            if (self->m_unanswered.size() > MAX_UNANSWERED)
                self->m_unanswered.pop_front();
            return TRUE;
        }
        // A rejection is answered at once as a JavaScript error with the gate's message.
        if (auto* rejected = std::get_if<bridge::Rejected>(&decision)) {
            webkit_script_message_reply_return_error_message(reply, rejected->message.c_str());
            return TRUE;
        }
        // A routed request runs off the main thread. The Job holds its own reply reference and the
        // JS context and passes through the task's data without a destroy function, so on_job_done
        // is what frees it.
        auto job = std::make_unique<Job>(Job { self, std::move(std::get<bridge::Routed>(decision)), std::nullopt,
            webkit_script_message_reply_ref(reply), GObjectPtr<JSCContext>::retain(jsc_value_get_context(value)) });
        auto task = GObjectPtr<GTask>::adopt(g_task_new(nullptr, nullptr, on_job_done, nullptr));
        g_task_set_task_data(task.get(), job.release(), nullptr); // taken back in on_job_done
        g_task_run_in_thread(task.get(), run_job);
        return TRUE;
    }

    static void run_job(GTask*, gpointer, gpointer job_ptr, GCancellable*)
    {
        auto* job = static_cast<Job*>(job_ptr);
        try {
            // A std::exception thrown by a plugin becomes an "internal" error instead of leaving
            // the worker thread.
            job->result = bridge::Dispatcher::execute(job->routed);
        } catch (std::exception const& e) {
            job->result = Result<json>(Error { "internal", e.what() });
        }
    }

    // Runs in the main context where g_task_new was called. A success is sent back as a JSON value
    // built in the page's context, a failure as an error message. Then the reply reference is
    // dropped and the unique_ptr frees the Job.
    static void on_job_done(GObject*, GAsyncResult* result, gpointer)
    {
        std::unique_ptr<Job> job(static_cast<Job*>(g_task_get_task_data(G_TASK(result))));
        Result<json> const& answer = *job->result;
        if (answer) {
            std::string text = answer.value().dump();
            auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(job->js.get(), text.c_str()));
            webkit_script_message_reply_return_value(job->reply, value.get());
        } else {
            webkit_script_message_reply_return_error_message(job->reply, answer.error().message.c_str());
        }
        webkit_script_message_reply_unref(job->reply);
    }

    // The window stays on the application's own pages: link clicks, new windows and redirects to
    // outside addresses go to the link opener (within its scope); any other navigation away is refused.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
        gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        // Responses are settled in decide_response; types other than navigation and new-window are
        // left to WebKit's default.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // Own pages and resources load in place, but a new-window request is never granted, even
        // for our own address.
        if (is_own_resource(uri) && !new_window)
            return FALSE;
        webkit_policy_decision_ignore(decision);
        // Only new windows, redirects and link clicks reach the opener. A form sent to an outside
        // address or a script's change of location is just ignored, and an own address asked in a
        // new window opens nothing.
        bool hand_over = new_window || webkit_navigation_action_is_redirect(action)
            || webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        if (hand_over && !is_own_resource(uri) && self->m_opener) {
            if (Status opened = self->m_opener->open_url(uri); !opened)
                std::fprintf(stderr, "opener: %s\n", opened.error().message.c_str());
        }
        return TRUE;
    }

    // The window never shows a blob: or data: document: one would run in the application's origin
    // without being one of its pages. Our own blob: addresses are files the page offers (exports)
    // and are saved as downloads; anything else is refused. The application has no frames: no
    // document is ever loaded into one (a frame of our origin could reach the page's own modules).
    static gboolean decide_response(WebKitResponsePolicyDecision* decision)
    {
        // A response that is not the main frame's main resource is refused, which is how a frame's
        // document never loads.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
        std::string_view uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
        // Other main-frame responses are left to WebKit's default.
        if (!uri.starts_with("blob:") && !uri.starts_with("data:"))
            return FALSE;
        if (uri.starts_with("blob:") && is_own_page(uri.substr(5)))
            webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
        else
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }

    // Downloads (exported files) go to the user's downloads folder under a name no earlier file has.
    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self_ptr)
    {
        g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self_ptr);
        g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), self_ptr);
        g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), self_ptr);
    }

    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        // The suggested name is stored before the reservation, so on_download_failed can still
        // name the file when no path was reserved.
        g_object_set_data_full(G_OBJECT(download), SUGGESTED_NAME, g_strdup(suggested ? suggested : ""), g_free);
        // On failure the download is cancelled and the error logged; no path is attached.
        Result<std::string> reserved = reserve_download_file(self->m_download_folder, suggested ? suggested : "", self->m_user_umask);
        if (!reserved) {
            std::fprintf(stderr, "download: %s\n", reserved.error().message.c_str());
            webkit_download_cancel(download);
            return TRUE;
        }
        std::string const& path = reserved.value();
        glib::CharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
        // The empty file was created for this download a moment ago: writing into it overwrites nothing.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri.str().c_str());
        // Attached last: a reserved path on the download is what on_download_finished reads as a
        // saved file.
        g_object_set_data_full(G_OBJECT(download), RESERVED_FILE, g_strdup(path.c_str()), g_free);
        return TRUE;
    }

    // "finished" follows "failed" too: the reserved path is dropped here, so it names no file there.
    static void on_download_failed(WebKitDownload* download, GError* error, gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        auto* path = static_cast<char const*>(g_object_get_data(G_OBJECT(download), RESERVED_FILE));
        auto* suggested = static_cast<char const*>(g_object_get_data(G_OBJECT(download), SUGGESTED_NAME));
        std::fprintf(stderr, "download failed: %s\n", error ? error->message : "unknown error");
        // Named before the path is dropped: dropping it frees the string.
        std::string name = path ? std::filesystem::path(path).filename().string() : suggested ? suggested : "";
        // Removes the reserved file together with whatever part of the download was already
        // written into it.
        if (path)
            g_unlink(path);
        g_object_set_data(G_OBJECT(download), RESERVED_FILE, nullptr);
        // The notice names the reserved file when there was one, else the page's suggested name.
        self->m_download_notice->show_failed(name);
    }

    static void on_download_finished(WebKitDownload* download, gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        // Only a download with a reserved path gets the user's file mode and the saved notice;
        // stdout is flushed either way so the line is seen at once.
        if (auto* path = static_cast<char const*>(g_object_get_data(G_OBJECT(download), RESERVED_FILE))) {
            // The web view writes the file anew under the host's narrow umask: it is the user's own file.
            if (Status given = give_user_file_mode(path, self->m_user_umask); !given)
                std::fprintf(stderr, "download: %s\n", given.error().message.c_str());
            std::printf("download saved: %s\n", path);
            self->m_download_notice->show_saved(path);
        }
        std::fflush(stdout);
    }

    // A close while the page has a write in flight waits for its end: 5 s for an answer, and up to 30 s
    // while the page records one it has or saves the session in the vault. Closed before, a part the
    // backend applied is sent again at the next start, or the next start asks for the sign-in.
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        // A second close request while one is waiting is swallowed; the first one's wait decides.
        if (self->m_close_asked_at != 0)
            return TRUE;
        // With no write in flight, FALSE lets GTK go on and destroy the window.
        if (self->m_page_writes->state() == PageWrite::None)
            return FALSE;
        std::printf("window close: waiting for the write in flight\n");
        std::fflush(stdout);
        // New page writes are held through PageWrites, then the request's monotonic time starts
        // the wait that the checks measure.
        self->m_page_writes->hold_new_writes(self->m_view);
        self->m_close_asked_at = g_get_monotonic_time();
        self->schedule_close_check();
        return TRUE;
    }

    std::chrono::milliseconds since_close_asked() const
    {
        // Microseconds to milliseconds: a close asked 2 500 000 µs ago gives 2500 ms.
        return std::chrono::milliseconds((g_get_monotonic_time() - m_close_asked_at) / 1000);
    }

    void schedule_close_check()
    {
        // next_close_check gives the next check's time counted from the request. The timer fires
        // after the remainder, clamped at 0, and at once when there is no next time; e.g. next at
        // 5000 ms with 1200 ms gone fires in 3800 ms.
        auto const next = next_close_check(since_close_asked());
        auto const in = next ? *next - since_close_asked() : std::chrono::milliseconds(0);
        m_close_timeout = g_timeout_add(guint(std::max<std::int64_t>(in.count(), 0)), on_close_check, this);
    }

    static gboolean on_close_check(gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        // Cleared first: returning G_SOURCE_REMOVE ends this source, so its id must not be removed
        // again.
        self->m_close_timeout = 0;
        PageWrite const state = self->m_page_writes->state();
        if (close_keeps_waiting(state, self->since_close_asked()))
            self->schedule_close_check();
        else
            self->close_now(state == PageWrite::Recording ? "the wait for the answer's record is over"
                    : state == PageWrite::Saving           ? "the wait for the vault's save is over"
                                                           : "the wait for the write in flight is over");
        return G_SOURCE_REMOVE;
    }

    void follow_close(PageWrite state)
    {
        // The state is stored even while no close waits, so answer_recorded can compare the
        // previous state with the new one.
        PageWrite const before = std::exchange(m_write_state, state);
        if (m_close_asked_at == 0)
            return;
        bool const recorded = answer_recorded(before, state);
        // Closes at once when an answer was just recorded or the wait is over; otherwise the
        // pending check keeps waiting.
        if (!recorded && close_keeps_waiting(state, since_close_asked()))
            return;
        // The pending check is cancelled so on_close_check cannot run for a closed window.
        if (m_close_timeout != 0) {
            g_source_remove(m_close_timeout);
            m_close_timeout = 0;
        }
        close_now(state == PageWrite::None ? "the write in flight has ended"
                : recorded                 ? "the answer in hand is recorded"
                                           : "the wait for the write in flight is over");
    }

    void close_now(char const* reason)
    {
        // m_window is null once destroyed, so a close from both the timer and follow_close
        // destroys the window only once.
        if (!m_window)
            return;
        std::printf("window close: %s\n", reason);
        std::fflush(stdout);
        gtk_widget_destroy(m_window);
    }

    static void on_window_destroyed(GtkWidget*, gpointer self_ptr)
    {
        auto* self = static_cast<Application*>(self_ptr);
        // Nulled before anything else so close_now and the destructor leave the destroyed widget
        // alone; gtk_main_quit then lets run() return.
        self->m_window = nullptr;
        if (self->m_close_timeout != 0) {
            g_source_remove(self->m_close_timeout);
            self->m_close_timeout = 0;
        }
        gtk_main_quit();
    }

    // The drag image is a window of its own over the page, and the web view draws the places it
    // leaves only when asked. A refused drop would slide it back to the card after the drag has
    // ended, leaving its grey along the way: it goes at once instead, and the page is drawn again.
    static gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer)
    {
        // TRUE tells GTK the failed drag is already handled.
        return TRUE;
    }

    static void on_drag_end(GtkWidget* view, GdkDragContext*, gpointer)
    {
        // Connected after the default handler, so the redraw is queued once the drag has ended.
        gtk_widget_queue_draw(view);
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer)
    {
        return nullptr; // one window only; new-window requests were handled by the policy above
    }

    app::ApplicationContext m_context;
    RunOptions m_options;
    std::string m_invoke_key;
    bridge::PluginRegistry m_plugins;
    bridge::CommandGate m_gate;
    bridge::Dispatcher m_dispatcher;
    assets::ServeSettings m_serve;
    opener::OpenerPlugin* m_opener = nullptr;
    std::string m_window_label;
    std::string m_download_folder;
    // 022 until create_window stores the value from keep_new_files_private.
    mode_t m_user_umask = 022;
    GObjectPtr<WebKitWebsiteDataManager> m_data_manager;
    GObjectPtr<WebKitWebContext> m_web_context;
    GObjectPtr<WebKitUserContentManager> m_content;
    // Belongs to the window through the overlay it sits in, not to a GObjectPtr.
    WebKitWebView* m_view = nullptr;
    std::unique_ptr<CrashWatch> m_crash_watch;
    std::unique_ptr<DownloadNotice> m_download_notice;
    std::unique_ptr<FileChooser> m_file_chooser;
    std::unique_ptr<PageTheme> m_page_theme;
    std::unique_ptr<PageWrites> m_page_writes;
    // Set in create_window and nulled again by on_window_destroyed.
    GtkWidget* m_window = nullptr;
    guint m_close_timeout = 0;
    // When the ordinary close was asked for (monotonic µs), 0 while none waits.
    gint64 m_close_asked_at = 0;
    PageWrite m_write_state = PageWrite::None;
    // Replies of dropped requests, oldest first; released when they leave the deque or when the
    // Application is destroyed.
    std::deque<HeldReply> m_unanswered;
    bridge::DiagnosticThrottle m_dropped_lines { DROPPED_LINE_INTERVAL };
};

}

// The Application lives on this frame for the whole of gtk_main, so its callbacks' self pointer
// stays valid while the loop runs.
Status run(Builder builder, app::ApplicationContext context, RunOptions options)
{
    Application application(std::move(builder), std::move(context), std::move(options));
    return application.run();
}

}
