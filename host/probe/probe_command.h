#pragma once

#include <span>
#include <string_view>

namespace norvane::probe {

// One subcommand of host-probe: its name, a usage line and its body (arguments after the name).
struct ProbeCommand {
    std::string_view name;
    std::string_view usage;
    int (*run)(std::span<char const* const> args);
};

int serve_command(std::span<char const* const> args);
int gate_command(std::span<char const* const> args);

}
