#pragma once

#include "app_manifest.h"
#include "assets/asset_table.h"
#include "capability.h"
#include "permissions.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::app {

// Everything the shell needs to run the application; read-only once built.
struct ApplicationContext {
    manifest::AppConfiguration config;
    manifest::PackageMetadata package;
    std::optional<manifest::WindowIcon> app_icon; // none
    manifest::WindowIcon default_window_icon;
    manifest::PermissionCatalogue permissions;
    manifest::ResolvedCapability capability;
    std::unique_ptr<assets::AssetTable const> assets;
    std::vector<std::string> plugin_scripts; // none
};

void build_application_context(assets::AssetTable assets, ApplicationContext& context);

// Body of the context-creation thread.
ApplicationContext context_thread_entry(assets::AssetTable assets);

}
