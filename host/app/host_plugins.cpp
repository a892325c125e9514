#include "host_plugins.h"

#include "core/app_plugin.h"
#include "core/desktop_folders.h"
#include "core/path_plugin.h"
#include "shell/shell_version.h"

namespace norvane::app {

std::vector<std::unique_ptr<bridge::Plugin>> host_plugins(opener::UrlLauncher launcher)
{
    std::vector<std::unique_ptr<bridge::Plugin>> plugins;
    plugins.push_back(std::make_unique<opener::OpenerPlugin>(std::move(launcher)));
    // The vault slot: the `secrets` plugin, built with hash_vault_password, is pushed here.
    // Until it exists, its commands pass the gate and answer "not found".
    return plugins;
}

std::vector<std::unique_ptr<bridge::Plugin>> core_plugins(ApplicationContext const& context)
{
    std::vector<std::unique_ptr<bridge::Plugin>> plugins;
    plugins.push_back(std::make_unique<core::PathPlugin>(
        core::Directories(core::desktop_user_folders(), context.config.identifier)));
    plugins.push_back(std::make_unique<core::AppPlugin>(core::AppIdentity {
        context.package.name, context.config.version, context.config.identifier, shell::shell_version() }));
    return plugins;
}

}
