#pragma once

#include "application_context.h"
#include "bridge/plugin.h"
#include "opener/opener_plugin.h"

#include <memory>
#include <vector>

namespace norvane::app {

// The plugins that run_host registers, in their order: the link opener (with link interception),
// then the vault.
std::vector<std::unique_ptr<bridge::Plugin>> host_plugins(opener::UrlLauncher launcher);

// The shell's own core plugins (path, app), which it adds itself when it runs.
std::vector<std::unique_ptr<bridge::Plugin>> core_plugins(ApplicationContext const& context);

}
