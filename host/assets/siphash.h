/*
 * Declares SipHash with 128-bit output and a SipHash-1-3 shorthand.
 */
#pragma once

#include <cstdint>
#include <span>

namespace norvane::assets {

// h1 is folded after the first finalization and h2 after the second.
struct Hash128 {
    uint64_t h1;
    uint64_t h2;
    bool operator==(Hash128 const&) const = default;
};

// SipHash with 128-bit output; the asset maps use SipHash-1-3.
template<int CompressionRounds, int FinalizationRounds>
Hash128 siphash128(uint64_t k0, uint64_t k1, std::span<uint8_t const> message);

inline Hash128 siphash13_128(uint64_t k0, uint64_t k1, std::span<uint8_t const> message)
{
    return siphash128<1, 3>(k0, k1, message);
}

}
