#pragma once

#include "vault/password_hash.h"
#include "vault/vault.h"

#include <iosfwd>
#include <span>
#include <string_view>

namespace norvane::vault {

struct ProbeOptions {
    PasswordHashFn hash = hash_vault_password;
    VaultOptions vault {};
};

// "vault key|write|read ..." and "age-encrypt|age-decrypt PASSPHRASE".
bool is_vault_probe_command(std::string_view name);

// args[0] is the command name. Plain text on out; 0 on success, otherwise the error text on err and
// a non-zero status (2 for a usage error).
int run_vault_probe(std::span<std::string_view const> args, std::istream& in, std::ostream& out, std::ostream& err,
    ProbeOptions const& options = {});

// host-probe's table entries: the arguments after the command name, the standard streams.
int vault_probe_command(std::span<char const* const> args);
int age_encrypt_probe_command(std::span<char const* const> args);
int age_decrypt_probe_command(std::span<char const* const> args);

}
