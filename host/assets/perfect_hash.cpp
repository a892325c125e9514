/*
 * Places a key in a perfect-hash table. A keyed SipHash-1-3 of the key yields a bucket selector
 * and two index terms, and that bucket's displacement turns the terms into a slot.
 */
#include "perfect_hash.h"
#include "siphash.h"

namespace norvane::assets {

KeyHashes hash_key(uint64_t map_key, std::string_view key)
{
    auto bytes = std::span(reinterpret_cast<uint8_t const*>(key.data()), key.size());
    Hash128 h = siphash13_128(0, map_key, bytes);
    return KeyHashes { static_cast<uint32_t>(h.h1 >> 32), static_cast<uint32_t>(h.h1), static_cast<uint32_t>(h.h2) };
}

std::optional<size_t> slot_of(uint64_t map_key, std::span<Displacement const> displacements, size_t entry_count,
    std::string_view key)
{
    if (displacements.empty() || entry_count == 0)
        return std::nullopt;
    KeyHashes h = hash_key(map_key, key);
    // Every key gets some slot, whether or not it is stored, so a lookup must still compare the
    // stored key.
    Displacement d = displacements[h.g % displacements.size()];
    return displaced_index(h, d, static_cast<uint32_t>(entry_count));
}

}
