/*
 * Turns a page's bridge request into a decision. The invoke key is checked first, then the
 * capability gate, and then the owning plugin is found by the name inside the IPC key. execute
 * runs a routed request later, and verdict repeats the gate check and lookup without running
 * anything.
 */
#include "dispatcher.h"

namespace norvane::bridge {

void PluginRegistry::add(std::unique_ptr<Plugin> plugin)
{
    // A plugin with the same name replaces the old one in its position, so the registration order
    // stays.
    for (auto& existing : m_plugins) {
        if (existing->name() == plugin->name()) {
            existing = std::move(plugin);
            return;
        }
    }
    m_plugins.push_back(std::move(plugin));
}

Plugin* PluginRegistry::find(std::string_view name) const
{
    for (auto const& plugin : m_plugins)
        if (plugin->name() == name)
            return plugin.get();
    return nullptr;
}

std::optional<std::pair<std::string, std::string>> split_ipc_key(std::string_view ipc_key)
{
    static constexpr std::string_view prefix = "plugin:";
    if (!ipc_key.starts_with(prefix))
        return std::nullopt;
    ipc_key.remove_prefix(prefix.size());
    auto bar = ipc_key.find('|');
    // Only the first "|" splits, so the command may contain more. "plugin:app|version" gives
    // ("app", "version"), while "plugin:|x" and "plugin:app|" give std::nullopt.
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == ipc_key.size())
        return std::nullopt;
    return std::pair(std::string(ipc_key.substr(0, bar)), std::string(ipc_key.substr(bar + 1)));
}

Dispatcher::Dispatcher(std::string invoke_key, CommandGate const& gate, PluginRegistry const& plugins)
    : m_invoke_key(std::move(invoke_key))
    , m_gate(gate)
    , m_plugins(plugins)
{
}

Decision Dispatcher::decide(nlohmann::json const& message, Caller const& caller) const
{
    if (!message.is_object())
        return Rejected { "invalid bridge request: expected an object with \"cmd\", \"invokeKey\" and \"args\"" };
    auto key = message.find(INVOKE_KEY_FIELD);
    if (key == message.end() || !key->is_string())
        return Rejected { "missing invoke key: the request carries no \"invokeKey\"" };
    auto cmd = message.find("cmd");
    // A non-string "cmd" counts as missing. It is read before the invoke-key check only to name it
    // in the drop diagnostic, where the JSON dump quotes it.
    std::string ipc_key = cmd != message.end() && cmd->is_string() ? cmd->get<std::string>() : std::string();
    if (key->get<std::string>() != m_invoke_key)
        return Dropped { "bridge: ignored a request for " + nlohmann::json(ipc_key).dump() + " with a wrong invoke key" };
    if (ipc_key.empty())
        return Rejected { "invalid bridge request: \"cmd\" is missing" };

    // The gate runs before the plugin lookup. An ungranted key therefore reads "not allowed" even
    // when no plugin has it, and a granted key of any other form reads "not found".
    if (!m_gate.admits(ipc_key, caller))
        return Rejected { CommandGate::not_allowed(ipc_key) };
    auto parts = split_ipc_key(ipc_key);
    Plugin* plugin = parts ? m_plugins.find(parts->first) : nullptr;
    if (!plugin)
        return Rejected { CommandGate::not_found(ipc_key) };
    auto args = message.find("args");
    // Arguments that are absent or not an object become an empty object.
    return Routed { plugin, ipc_key, parts->second,
        args != message.end() && args->is_object() ? *args : nlohmann::json::object() };
}

Result<nlohmann::json> Dispatcher::execute(Routed const& routed)
{
    std::optional<Result<nlohmann::json>> answer = routed.plugin->invoke(routed.command, routed.args);
    if (!answer)
        return Error { "not_found", CommandGate::not_found(routed.ipc_key) };
    return std::move(*answer);
}

std::string Dispatcher::verdict(std::string_view ipc_key, Caller const& caller) const
{
    if (!m_gate.admits(ipc_key, caller))
        return CommandGate::not_allowed(ipc_key);
    auto parts = split_ipc_key(ipc_key);
    Plugin* plugin = parts ? m_plugins.find(parts->first) : nullptr;
    // Uses offers() where decide leaves unknown commands to invoke(); the invoke key plays no part
    // here.
    if (!plugin || !plugin->offers(parts->second))
        return CommandGate::not_found(ipc_key);
    return "allowed";
}

}
