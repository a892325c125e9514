/*
 * Runs the host's start sequence: the locale and web engine variables first, while the process has
 * one thread, then the builder with the host plugins, then the application context built on a
 * separate thread with an 8 MiB stack, then shell::run until the window closes. Failures become
 * HostFailure, which process_entry prints before returning 101; a failure inside the context
 * thread instead prints one fixed line and ends the process at once.
 */
#include "run_host.h"

#include "application_context.h"
#include "host_plugins.h"
#include "process_locale.h"
#include "web_engine_environment.h"
#include "shell/builder.h"
#include "shell/private_files.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

namespace norvane::app {

namespace {

constexpr size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;
// One fixed line of 55 bytes; the process ends at once after it.
constexpr char CONTEXT_FAILED_LINE[] = "norvane: creating the generated app context has failed\n";
static_assert(sizeof CONTEXT_FAILED_LINE - 1 == 55);

struct ContextThread {
    std::optional<assets::AssetTable> input;
    std::optional<ApplicationContext> output;
};

// Any exception leaves output empty, which the joining thread reads as failure; input is reset
// here so the moved-from table is destroyed on this thread.
void* context_thread_main(void* data)
{
    auto* thread = static_cast<ContextThread*>(data);
    try {
        thread->output = context_thread_entry(std::move(*thread->input));
    } catch (...) {
        thread->output.reset();
    }
    thread->input.reset();
    return nullptr;
}

// The thread is joined before this returns, so the ContextThread on this stack outlives every use
// the thread makes of it.
ApplicationContext build_context_on_own_thread(assets::AssetTable assets)
{
    ContextThread thread { std::move(assets), std::nullopt };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
    pthread_t handle;
    int error = pthread_create(&handle, &attributes, context_thread_main, &thread);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw HostFailure { std::string("unable to create thread with 8MiB stack: ") + std::strerror(error) };
    // The 11-character name fits the 15-character limit that pthread_setname_np has on Linux.
    pthread_setname_np(handle, "gen-context");
    pthread_join(handle, nullptr);
    if (!thread.output) {
        std::fputs(CONTEXT_FAILED_LINE, stderr);
        std::fflush(stderr);
        // _Exit runs no destructors, atexit handlers or stdio flushes, which is why stderr is
        // flushed just before it.
        std::_Exit(EXIT_HOST_FAILURE);
    }
    return std::move(*thread.output);
}

}

void start_host(opener::UrlLauncher launcher, assets::AssetTable assets, shell::RunOptions options)
{
    use_russian_locale();
    tune_web_engine();
    // The launcher is copied into the options before it is moved into the plugins.
    options.open_folder = launcher;
    shell::Builder builder = shell::Builder::with_defaults();
    for (auto& plugin : host_plugins(std::move(launcher)))
        builder.plugin(std::move(plugin));

    ApplicationContext context = build_context_on_own_thread(std::move(assets));

    Status ran = shell::run(std::move(builder), std::move(context), std::move(options));
    if (!ran) {
        if (ran.error().code == shell::SETUP_FAILED)
            throw HostFailure { "Failed to setup app: " + ran.error().message };
        throw HostFailure { "error while running the application: " + ran.error().message };
    }
}

void run_host()
{
    start_host(opener::desktop_launcher(shell::user_umask), assets::embedded_asset_table(), {});
}

void host_main()
{
    run_host();
}

int process_entry(int, char**)
{
    try {
        host_main();
        return 0;
    } catch (HostFailure const& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
    } catch (std::exception const& e) {
        std::fprintf(stderr, "error while running the application: %s\n", e.what());
    }
    return EXIT_HOST_FAILURE;
}

}
