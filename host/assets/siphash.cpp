/*
 * Computes a 128-bit SipHash of a byte span. The message is taken eight little-endian bytes at a
 * time, with C mixing rounds per word, then one length-tagged last word. Two finalizations of D
 * rounds each then give the two output halves. The template is instantiated for 1-3 and 2-4 only.
 */
#include "siphash.h"

#include <bit>

namespace norvane::assets {

namespace {

struct State {
    uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    template<int Rounds>
    void rounds()
    {
        for (int i = 0; i < Rounds; ++i)
            round();
    }

    uint64_t folded() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Assembles up to eight bytes little-endian whatever the host byte order; n is below eight only
// for the tail.
uint64_t load_le(uint8_t const* p, size_t n)
{
    uint64_t word = 0;
    for (size_t i = 0; i < n; ++i)
        word |= uint64_t(p[i]) << (8 * i);
    return word;
}

}

template<int C, int D>
Hash128 siphash128(uint64_t k0, uint64_t k1, std::span<uint8_t const> message)
{
    State s { 0x736f6d6570736575ULL ^ k0, 0x646f72616e646f6dULL ^ k1 ^ 0xee, 0x6c7967656e657261ULL ^ k0,
        0x7465646279746573ULL ^ k1 };
    size_t const full = message.size() & ~size_t(7);
    for (size_t i = 0; i < full; i += 8) {
        uint64_t m = load_le(message.data() + i, 8);
        s.v3 ^= m;
        s.rounds<C>();
        s.v0 ^= m;
    }
    // The top byte holds the low byte of the length and the rest holds the leftover bytes. An
    // 11-byte message gives (11 << 56) plus its last three bytes; a length that is a multiple of
    // eight leaves only the length.
    uint64_t last = (uint64_t(message.size()) << 56) | load_le(message.data() + full, message.size() - full);
    s.v3 ^= last;
    s.rounds<C>();
    s.v0 ^= last;

    // The 0xee and 0xdd marks on different words make the two folded halves come from distinct
    // states.
    s.v2 ^= 0xee;
    s.rounds<D>();
    uint64_t h1 = s.folded();
    s.v1 ^= 0xdd;
    s.rounds<D>();
    return Hash128 { h1, s.folded() };
}

template Hash128 siphash128<1, 3>(uint64_t, uint64_t, std::span<uint8_t const>);
template Hash128 siphash128<2, 4>(uint64_t, uint64_t, std::span<uint8_t const>);

}
