// Stand-in for host-probe's vault commands until they are wired into it.
#include "vault/probe_commands.h"

#include <iostream>
#include <span>
#include <string_view>

int main(int argc, char** argv)
{
    using namespace norvane::vault;
    // The span covers all of argv; subspan(2) drops the program name and the command word before
    // the rest is handed on.
    std::span<char const* const> const args(argv, static_cast<std::size_t>(argc));
    std::string_view const name = argc > 1 ? argv[1] : "";
    if (name == "vault")
        return vault_probe_command(args.subspan(2));
    if (name == "age-encrypt")
        return age_encrypt_probe_command(args.subspan(2));
    if (name == "age-decrypt")
        return age_decrypt_probe_command(args.subspan(2));
    // With no command or an unknown one, the empty list makes run_vault_probe print the usage and
    // return 2.
    return run_vault_probe({}, std::cin, std::cout, std::cerr);
}
