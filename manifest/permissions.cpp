/*
 * Only a leading "core:" is stripped, so "core:path:default" becomes "path:default".
 */
#include "permissions.h"

namespace norvane::manifest {

std::string plugin_name_of(std::string const& manifest_key)
{
    static constexpr std::string_view core_prefix = "core:";
    if (manifest_key.starts_with(core_prefix))
        return manifest_key.substr(core_prefix.size());
    return manifest_key;
}

}
