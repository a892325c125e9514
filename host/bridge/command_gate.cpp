/*
 * Decides whether a caller may run a command. Grants are looked up by exact IPC key in the
 * capability's denied and allowed maps, and a matching deny wins over any allow.
 */
#include "command_gate.h"

namespace norvane::bridge {

namespace {

// A Local grant needs a local caller. A grant then matches when any window pattern fits the window
// label or any web view pattern fits the web view label, so a grant with neither list matches
// nothing.
bool grant_matches(manifest::CommandGrant const& grant, Caller const& caller)
{
    if (grant.context == manifest::ExecutionContext::Local && !caller.local)
        return false;
    for (auto const& pattern : grant.windows)
        if (pattern.matches(caller.window_label))
            return true;
    for (auto const& pattern : grant.webviews)
        if (pattern.matches(caller.webview_label))
            return true;
    return false;
}

bool any_grant_matches(std::map<std::string, std::vector<manifest::CommandGrant>> const& map, std::string_view key,
    Caller const& caller)
{
    auto found = map.find(std::string(key));
    if (found == map.end())
        return false;
    for (auto const& grant : found->second)
        if (grant_matches(grant, caller))
            return true;
    return false;
}

}

CommandGate::CommandGate(manifest::ResolvedCapability capability)
    : m_capability(std::move(capability))
{
}

bool CommandGate::admits(std::string_view ipc_key, Caller const& caller) const
{
    std::lock_guard guard(m_lock);
    // A key absent from the allowed map is refused even when nothing denies it.
    if (any_grant_matches(m_capability.denied, ipc_key, caller))
        return false;
    return any_grant_matches(m_capability.allowed, ipc_key, caller);
}

std::string CommandGate::not_allowed(std::string_view ipc_key)
{
    return "Command " + std::string(ipc_key) + " not allowed by ACL";
}

std::string CommandGate::not_found(std::string_view ipc_key)
{
    return "Command " + std::string(ipc_key) + " not found";
}

}
