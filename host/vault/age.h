#pragma once

#include "common/result.h"
#include "vault/crypto.h"
#include "vault/secret_bytes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace norvane::vault {

// The age v1 binary format with exactly one scrypt recipient stanza.
inline constexpr std::size_t AGE_CHUNK_SIZE = 64 * 1024;

Result<std::vector<std::uint8_t>> age_encrypt(std::span<std::uint8_t const> passphrase,
    std::span<std::uint8_t const> plaintext, int work_factor, ScryptFn scrypt = scrypt_sodium);

// Refuses a work factor above max_work_factor before deriving anything. Every failure has the code
// "decrypt".
Result<PlainBytes> age_decrypt(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> file,
    int max_work_factor, ScryptFn scrypt = scrypt_sodium);

}
