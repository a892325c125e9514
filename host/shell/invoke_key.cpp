/*
 * Makes the per-process invoke key: 16 random bytes from libsodium, written as Z85 text four bytes
 * at a time.
 */
#include "invoke_key.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace norvane::shell {

namespace {
constexpr char const Z85[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::optional<std::string> z85_encode(std::span<uint8_t const> bytes)
{
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 5 / 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Four bytes read big-endian form one 32-bit value, written as five base-85 digits, most
        // significant first.
        uint32_t value = (uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) | (uint32_t(bytes[i + 2]) << 8)
            | uint32_t(bytes[i + 3]);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = Z85[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

std::string generate_invoke_key()
{
    if (sodium_init() < 0)
        throw std::runtime_error("the system random source is unavailable");
    std::array<uint8_t, 16> bytes {};
    randombytes_buf(bytes.data(), bytes.size());
    // 16 is a multiple of four, so the optional always holds a text; the raw bytes are wiped once
    // encoded.
    std::string key = *z85_encode(bytes);
    sodium_memzero(bytes.data(), bytes.size());
    return key;
}

}
