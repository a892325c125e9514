#pragma once

#include "capability.h"

#include <mutex>
#include <string>
#include <string_view>

namespace norvane::bridge {

// Who is calling: the window and web view labels and whether the page is the application's own.
struct Caller {
    std::string window_label;
    std::string webview_label;
    bool local = false;
};

// Admits a command only when the capability grants its IPC key to the caller.
class CommandGate {
public:
    explicit CommandGate(manifest::ResolvedCapability capability);

    bool admits(std::string_view ipc_key, Caller const& caller) const;

    static std::string not_allowed(std::string_view ipc_key);
    static std::string not_found(std::string_view ipc_key);

private:
    mutable std::mutex m_lock;
    manifest::ResolvedCapability m_capability;
};

}
