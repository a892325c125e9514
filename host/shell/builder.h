#pragma once

#include "bridge/dispatcher.h"
#include "bridge/plugin.h"

#include <memory>
#include <string>

namespace norvane::shell {

// Collects what the application is made of before it runs: the invoke key and the plugins.
class Builder {
public:
    // Draws the per-process invoke key.
    static Builder with_defaults();

    // Registers a plugin; one of the same name replaces the earlier one.
    Builder& plugin(std::unique_ptr<bridge::Plugin> plugin);

    std::string const& invoke_key() const { return m_invoke_key; }
    bridge::PluginRegistry& plugins() { return m_plugins; }

private:
    explicit Builder(std::string invoke_key)
        : m_invoke_key(std::move(invoke_key))
    {
    }

    std::string m_invoke_key;
    bridge::PluginRegistry m_plugins;
};

}
