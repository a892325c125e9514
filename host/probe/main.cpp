// host-probe: answers what the host would answer, without a window. For tests and reviewers.

#include "probe_command.h"

#include <cstdio>
#include <string_view>

using namespace norvane::probe;

namespace {

constexpr ProbeCommand COMMANDS[] = {
    { "serve", "serve URI            status, headers in order, body length and SHA-256 of the answer", serve_command },
    { "gate", "gate KEY [WINDOW]    \"allowed\" or the gate's refusal for an IPC key", gate_command },
    // The vault's subcommands ("vault ...", "age-encrypt", "age-decrypt") are added to this table.
};

}

int main(int argc, char** argv)
{
    if (argc >= 2) {
        std::string_view name = argv[1];
        for (auto const& command : COMMANDS)
            if (command.name == name)
                return command.run(std::span<char const* const>(argv + 2, argc - 2));
    }
    std::fputs("usage: host-probe COMMAND ARGS...\n", stderr);
    for (auto const& command : COMMANDS)
        std::fprintf(stderr, "  %.*s\n", int(command.usage.size()), command.usage.data());
    return 2;
}
