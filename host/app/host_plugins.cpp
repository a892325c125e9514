/*
 * Builds the two plugin lists the shell receives: host_plugins makes the link opener from the
 * given launcher and then the vault plugin, in that order, and core_plugins makes the path and app
 * plugins from an already built context.
 */
#include "host_plugins.h"

#include "app_manifest.h"
#include "core/app_plugin.h"
#include "core/desktop_folders.h"
#include "core/path_plugin.h"
#include "shell/shell_version.h"
#include "vault/password_hash.h"
#include "vault/secrets_plugin.h"

namespace norvane::app {

std::vector<std::unique_ptr<bridge::Plugin>> host_plugins(opener::UrlLauncher launcher)
{
    std::vector<std::unique_ptr<bridge::Plugin>> plugins;
    plugins.push_back(std::make_unique<opener::OpenerPlugin>(std::move(launcher)));
    // Pages keep their vault file in the application local data folder and nowhere else.
    vault::VaultOptions vault_options;
    // The confinement folder comes from the user's desktop folders and the manifest's identifier,
    // read from the manifest directly because start_host calls this before the context exists.
    vault_options.confined_to
        = core::Directories(core::desktop_user_folders(), manifest::app_configuration().identifier).app_local_data();
    plugins.push_back(vault::make_secrets_plugin(vault::hash_vault_password, vault_options));
    return plugins;
}

std::vector<std::unique_ptr<bridge::Plugin>> core_plugins(ApplicationContext const& context)
{
    std::vector<std::unique_ptr<bridge::Plugin>> plugins;
    plugins.push_back(std::make_unique<core::PathPlugin>(
        core::Directories(core::desktop_user_folders(), context.config.identifier)));
    // The identity takes its name from the package metadata but its version and identifier from
    // the configuration.
    plugins.push_back(std::make_unique<core::AppPlugin>(core::AppIdentity {
        context.package.name, context.config.version, context.config.identifier, shell::shell_version() }));
    return plugins;
}

}
