/*
 * Derives the vault key from a password with Argon2id through libargon2, using fixed costs and a
 * salt that must come from the build's NORVANE_VAULT_SALT define. hash_vault_password pairs the
 * password's bytes with that salt and hands both to argon2id_vault_key. That function has
 * libargon2 write its 32-byte output directly into SecretBytes' guarded memory.
 */
#include "vault/password_hash.h"

#include "vault/crypto.h"

#include <argon2.h>

#ifndef NORVANE_VAULT_SALT
#error "NORVANE_VAULT_SALT must be defined by the build"
#endif

namespace norvane::vault {

namespace {

constexpr std::string_view SALT = NORVANE_VAULT_SALT;
// The build stops unless the salt define is exactly 30 characters long.
static_assert(SALT.size() == 30, "the vault salt is 30 characters");

// Memory cost in KiB, the unit libargon2's m_cost takes.
constexpr std::uint32_t MEMORY_KIB = 10'000;
constexpr std::uint32_t PASSES = 10;
constexpr std::uint32_t LANES = 2;
constexpr std::size_t KEY_SIZE = 32;

}

std::string_view vault_salt() { return SALT; }

Result<SecretBytes> argon2id_vault_key(std::span<std::uint8_t const> password, std::span<std::uint8_t const> salt)
{
    // Checked before the uint32 cast of the length below, so the length passed to libargon2 cannot
    // be cut short.
    if (password.size() > ARGON2_MAX_PWD_LENGTH)
        return Error { "hash", "secrets: не удалось захешировать пароль" };
    // The lambda fills the guarded memory in place; returning false makes create fail, and the
    // block is freed along with the failed result.
    auto key = SecretBytes::create(KEY_SIZE, [&](std::span<std::uint8_t> out) {
        argon2_context context {};
        context.out = out.data();
        context.outlen = static_cast<std::uint32_t>(out.size());
        // libargon2 takes mutable pointers but only writes them with the clear flags, which are off.
        context.pwd = const_cast<std::uint8_t*>(password.data());
        context.pwdlen = static_cast<std::uint32_t>(password.size());
        context.salt = const_cast<std::uint8_t*>(salt.data());
        context.saltlen = static_cast<std::uint32_t>(salt.size());
        context.t_cost = PASSES;
        context.m_cost = MEMORY_KIB;
        context.lanes = LANES;
        // With two lanes but one thread, both lanes are computed in turn on the calling thread.
        context.threads = 1;
        context.version = ARGON2_VERSION_13;
        context.flags = ARGON2_DEFAULT_FLAGS;
        return argon2_ctx(&context, Argon2_id) == ARGON2_OK;
    });
    // A password that is too long and a failure inside libargon2 both give the same "hash" error.
    if (!key)
        return Error { "hash", "secrets: не удалось захешировать пароль" };
    return key;
}

Result<SecretBytes> hash_vault_password(std::string_view password)
{
    return argon2id_vault_key(as_bytes(password), as_bytes(SALT));
}

}
