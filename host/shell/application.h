#pragma once

#include "app/application_context.h"
#include "builder.h"
#include "common/result.h"
#include "opener/opener_plugin.h"

#include <string>
#include <vector>

namespace norvane::shell {

struct RunOptions {
    // Further document-start scripts after the shell's own (window tests inject their driver here).
    std::vector<std::string> extra_scripts;
    // Further scripts in the bridge's own world (window tests post raw requests from there).
    std::vector<std::string> bridge_world_scripts;
    // Page and worker console messages on standard output.
    bool console_to_stdout = false;
    // Opens the folder of a saved download from the window's notice: the host's link launcher.
    opener::UrlLauncher open_folder;
};

// Error codes of run(): set-up of the window and its web view, or anything else while running.
inline constexpr std::string_view SETUP_FAILED = "setup";

// Builds the application from the builder and the context, opens the window "main" and runs the
// event loop until the window closes.
Status run(Builder builder, app::ApplicationContext context, RunOptions options = {});

}
