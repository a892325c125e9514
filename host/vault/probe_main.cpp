// Stand-in for host-probe's vault commands until they are wired into it.
#include "vault/probe_commands.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return norvane::vault::run_vault_probe(args, std::cin, std::cout, std::cerr);
}
