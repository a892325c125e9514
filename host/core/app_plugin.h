/*
 * Declares the "app" plugin, which serves an identity fixed at construction.
 */
#pragma once

#include "bridge/plugin.h"

#include <string>

namespace norvane::core {

// The four values returned by the version, name, identifier and shell_version commands.
struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
    std::string shell_version;
};

// The application's own identity; the other app commands are not offered.
class AppPlugin final : public bridge::Plugin {
public:
    explicit AppPlugin(AppIdentity identity);

    std::string_view name() const override { return "app"; }
    std::optional<Result<nlohmann::json>> invoke(std::string_view command, nlohmann::json const& args) override;
    bool offers(std::string_view command) const override;

private:
    AppIdentity m_identity;
};

}
