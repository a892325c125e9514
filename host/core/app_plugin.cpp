/*
 * Answers the app commands from a fixed identity, each as a JSON string.
 */
#include "app_plugin.h"

namespace norvane::core {

AppPlugin::AppPlugin(AppIdentity identity)
    : m_identity(std::move(identity))
{
}

// Keep this list in step with invoke(), so verdict and invoke agree on which commands exist.
bool AppPlugin::offers(std::string_view command) const
{
    return command == "version" || command == "name" || command == "identifier" || command == "shell_version";
}

// Arguments are ignored; any other command gives std::nullopt.
std::optional<Result<nlohmann::json>> AppPlugin::invoke(std::string_view command, nlohmann::json const&)
{
    if (command == "version")
        return nlohmann::json(m_identity.version);
    if (command == "name")
        return nlohmann::json(m_identity.name);
    if (command == "identifier")
        return nlohmann::json(m_identity.identifier);
    if (command == "shell_version")
        return nlohmann::json(m_identity.shell_version);
    return std::nullopt;
}

}
