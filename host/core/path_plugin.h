#pragma once

#include "bridge/plugin.h"
#include "directories.h"

namespace norvane::core {

// The shell's path service: directory codes and plain path arithmetic.
class PathPlugin final : public bridge::Plugin {
public:
    explicit PathPlugin(Directories directories);

    std::string_view name() const override { return "path"; }
    std::optional<Result<nlohmann::json>> invoke(std::string_view command, nlohmann::json const& args) override;
    bool offers(std::string_view command) const override;

private:
    Directories m_directories;
};

}
