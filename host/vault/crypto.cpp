/*
 * Thin wrappers over libsodium for the vault: once-per-process start-up, random bytes,
 * HMAC-SHA-256, an HKDF-SHA-256 built on that HMAC, a 24-byte id from HMAC-SHA-512, scrypt, and
 * lowercase hex. HMAC keys pass through key_pointer so that empty spans still give libsodium a
 * valid pointer, and incremental hash states are wiped once finished.
 */
#include "vault/crypto.h"

#include "vault/secret_bytes.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace norvane::vault {

namespace {

// libsodium declares key pointers non-null even for empty keys.
std::uint8_t const* key_pointer(std::span<std::uint8_t const> key)
{
    // Any valid address serves for an empty key, since its length of zero means it is never read.
    static std::uint8_t const empty = 0;
    return key.empty() ? &empty : key.data();
}

}

bool sodium_ready()
{
    // A function-local static runs sodium_init once, with thread-safe initialisation; sodium_init
    // returns 1 when already started, so >= 0 covers both cases.
    static bool const ready = sodium_init() >= 0;
    return ready;
}

void random_bytes(std::span<std::uint8_t> out)
{
    // Its result is not checked here; the call only makes sure the library is started before
    // drawing random bytes.
    sodium_ready();
    randombytes_buf(out.data(), out.size());
}

void hmac_sha256(std::span<std::uint8_t const> key, std::span<std::uint8_t const> message, std::span<std::uint8_t, 32> out)
{
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key_pointer(key), key.size());
    crypto_auth_hmacsha256_update(&state, message.data(), message.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    wipe(&state, sizeof state);
}

void hkdf_sha256(std::span<std::uint8_t const> ikm, std::span<std::uint8_t const> salt, std::string_view info,
    std::span<std::uint8_t> out)
{
    // An empty salt means a key of 32 zero bytes; HMAC pads short keys with zeros, so both agree.
    WipedArray<32> prk;
    // The extract step: HMAC keyed with the salt over the input key material.
    hmac_sha256(salt, ikm, prk.bytes);

    WipedArray<32> block;
    std::size_t done = 0;
    // The expand step: each block is HMAC(prk, previous block || info || counter). The one-byte
    // counter limits output to 255 blocks; a 40-byte out takes 32 bytes from block 1 and 8 from
    // block 2.
    for (std::uint8_t counter = 1; done < out.size(); ++counter) {
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, prk.data(), prk.size());
        if (counter > 1)
            crypto_auth_hmacsha256_update(&state, block.data(), block.size());
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<unsigned char const*>(info.data()), info.size());
        crypto_auth_hmacsha256_update(&state, &counter, 1);
        crypto_auth_hmacsha256_final(&state, block.data());
        wipe(&state, sizeof state);
        std::size_t const take = std::min(block.size(), out.size() - done);
        std::memcpy(out.data() + done, block.data(), take);
        done += take;
    }
}

Id24 client_id_of(std::span<std::uint8_t const> name)
{
    std::array<std::uint8_t, crypto_auth_hmacsha512_BYTES> mac {};
    crypto_auth_hmacsha512_state state;
    // Name is both the key and the message; only the first 24 of the 64 MAC bytes are kept.
    crypto_auth_hmacsha512_init(&state, key_pointer(name), name.size());
    crypto_auth_hmacsha512_update(&state, name.data(), name.size());
    crypto_auth_hmacsha512_final(&state, mac.data());
    Id24 id {};
    std::copy_n(mac.begin(), id.size(), id.begin());
    return id;
}

bool scrypt_sodium(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> salt, int log_n,
    std::span<std::uint8_t, 32> out)
{
    // log_n up to 62 keeps 1 << log_n within 64 bits; r = 8 and p = 1 are fixed.
    if (log_n < 1 || log_n > 62 || !sodium_ready())
        return false;
    return crypto_pwhash_scryptsalsa208sha256_ll(key_pointer(passphrase), passphrase.size(), key_pointer(salt), salt.size(),
               std::uint64_t { 1 } << log_n, 8, 1, out.data(), out.size())
        == 0;
}

// Two lowercase digits per byte, high nibble first: 0x3a becomes "3a".
std::string to_hex(std::span<std::uint8_t const> bytes)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

}
