#pragma once

#include "common/result.h"
#include "vault/secret_bytes.h"

#include <span>
#include <string_view>

namespace norvane::vault {

// How the vault turns the page's password into its 32-byte key. A plain function pointer: the vault
// keeps no state of the caller's.
using PasswordHashFn = Result<SecretBytes> (*)(std::string_view password);

// The salt this build derives vault keys with (a build setting).
std::string_view vault_salt();

// Argon2id v0x13, 10,000 KiB, 10 passes, 2 lanes run one after the other, 32 bytes, over the
// password's UTF-8 bytes and the build's salt.
Result<SecretBytes> hash_vault_password(std::string_view password);

// The same derivation with any salt; the building block of hash_vault_password.
Result<SecretBytes> argon2id_vault_key(std::span<std::uint8_t const> password, std::span<std::uint8_t const> salt);

}
