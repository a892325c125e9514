/*
 * Fills an ApplicationContext from the generated manifest functions and the given asset table,
 * which moves into a const heap table the context owns; the app icon is left empty and the plugin
 * scripts cleared. context_thread_entry builds a fresh context this way and returns it.
 */
#include "application_context.h"

namespace norvane::app {

void build_application_context(assets::AssetTable assets, ApplicationContext& context)
{
    context.config = manifest::app_configuration();
    context.package = manifest::package_metadata();
    context.app_icon = std::nullopt;
    context.default_window_icon = manifest::default_window_icon();
    context.permissions = manifest::build_permission_catalogue();
    context.capability = manifest::build_resolved_capability();
    context.assets = std::make_unique<assets::AssetTable const>(std::move(assets));
    context.plugin_scripts.clear();
}

ApplicationContext context_thread_entry(assets::AssetTable assets)
{
    ApplicationContext context;
    build_application_context(std::move(assets), context);
    return context;
}

}
