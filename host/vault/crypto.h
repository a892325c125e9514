#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvane::vault {

using Id24 = std::array<std::uint8_t, 24>;

// Initialises libsodium once per process; false when it cannot run.
bool sodium_ready();

void random_bytes(std::span<std::uint8_t> out);

void hmac_sha256(std::span<std::uint8_t const> key, std::span<std::uint8_t const> message, std::span<std::uint8_t, 32> out);

// HKDF-SHA-256 (extract, then expand); out may be up to 255 * 32 bytes.
void hkdf_sha256(std::span<std::uint8_t const> ikm, std::span<std::uint8_t const> salt, std::string_view info,
    std::span<std::uint8_t> out);

// The first 24 bytes of HMAC-SHA-512 over the name, keyed with the name.
Id24 client_id_of(std::span<std::uint8_t const> name);

// scrypt with r = 8, p = 1 and N = 2^log_n into a 32-byte key. Swappable so that tests can check
// work-factor handling without spending gigabytes on the real derivation.
using ScryptFn = bool (*)(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> salt, int log_n,
    std::span<std::uint8_t, 32> out);
bool scrypt_sodium(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> salt, int log_n,
    std::span<std::uint8_t, 32> out);

std::string to_hex(std::span<std::uint8_t const> bytes);

inline std::span<std::uint8_t const> as_bytes(std::string_view text)
{
    return { reinterpret_cast<std::uint8_t const*>(text.data()), text.size() };
}

}
