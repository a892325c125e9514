#pragma once

#include "opener/opener_plugin.h"
#include "shell/application.h"

#include <string>

namespace norvane::app {

// A start-up or event-loop failure: the process writes the message and ends with status 101.
struct HostFailure {
    std::string message;
};

inline constexpr int EXIT_HOST_FAILURE = 101;

// The start sequence: builder, plugins, the context on its own 8 MiB thread, then the event loop.
// Returns when the window has closed; throws HostFailure otherwise.
void run_host();

// The same sequence with its seams: window tests give their own link launcher and page scripts.
void start_host(opener::UrlLauncher launcher, assets::AssetTable assets, shell::RunOptions options);

// The executable's entry: runs host_main and maps the outcome to the exit status.
int process_entry(int argc, char** argv);
void host_main();

}
