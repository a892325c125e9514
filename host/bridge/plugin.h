#pragma once

#include "common/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace norvane::bridge {

// A native plugin reachable as "plugin:<name>|<command>". The bridge calls invoke() only after the
// invoke key and the capability gate have passed, on a worker thread, never on the UI thread:
// implementations must be thread-safe.
class Plugin {
public:
    virtual ~Plugin() = default;

    virtual std::string_view name() const = 0;

    // std::nullopt: the plugin has no such command (the bridge answers "Command <key> not found").
    // An Error becomes the request's rejection with the error's message as its text.
    virtual std::optional<Result<nlohmann::json>> invoke(std::string_view command, nlohmann::json const& args) = 0;

    // Whether invoke() knows the command; lets tools report "not found" without running anything.
    virtual bool offers(std::string_view /*command*/) const { return true; }

    // The plugin's global scope from the capability ({"allow": [...], "deny": [...]}), given once on
    // the UI thread before any page exists.
    virtual void set_global_scope(nlohmann::json const& /*scope*/) { }
};

}
