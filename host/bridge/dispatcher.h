#pragma once

#include "command_gate.h"
#include "plugin.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace norvane::bridge {

// The registered plugins, by name, in registration order; a second plugin of one name replaces the first.
class PluginRegistry {
public:
    void add(std::unique_ptr<Plugin> plugin);
    Plugin* find(std::string_view name) const;
    std::vector<std::unique_ptr<Plugin>> const& all() const { return m_plugins; }

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

// What the bridge does with one request, decided on the UI thread.
struct Dropped { // wrong invoke key: no answer at all
    std::string diagnostic;
};
struct Rejected {
    std::string message;
};
struct Routed {
    Plugin* plugin;
    std::string ipc_key;
    std::string command;
    nlohmann::json args;
};
using Decision = std::variant<Dropped, Rejected, Routed>;

// Checks the invoke key, then the gate, then finds the owning plugin.
class Dispatcher {
public:
    Dispatcher(std::string invoke_key, CommandGate const& gate, PluginRegistry const& plugins);

    // message: the page's request, {"cmd", "invokeKey", "args"}.
    Decision decide(nlohmann::json const& message, Caller const& caller) const;

    // Runs a routed request (on a worker thread); "not found" when the plugin lacks the command.
    static Result<nlohmann::json> execute(Routed const& routed);

    // The answer a gate-only tool would print: "allowed" or the refusal text.
    std::string verdict(std::string_view ipc_key, Caller const& caller) const;

private:
    std::string m_invoke_key;
    CommandGate const& m_gate;
    PluginRegistry const& m_plugins;
};

// "plugin:<name>|<command>" split into its parts; std::nullopt for any other form.
std::optional<std::pair<std::string, std::string>> split_ipc_key(std::string_view ipc_key);

inline constexpr std::string_view INVOKE_KEY_FIELD = "invokeKey";

}
