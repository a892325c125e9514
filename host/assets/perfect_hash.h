#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace norvane::assets {

struct Displacement {
    uint32_t d1;
    uint32_t d2;
};

// The three words that place a key: the bucket selector and the two index terms.
struct KeyHashes {
    uint32_t g;
    uint32_t f1;
    uint32_t f2;
};

KeyHashes hash_key(uint64_t map_key, std::string_view key);

inline uint32_t displaced_index(KeyHashes const& h, Displacement d, uint32_t entry_count)
{
    return (d.d2 + h.f1 * d.d1 + h.f2) % entry_count;
}

// The slot a key would occupy; std::nullopt for a map without displacements or entries.
std::optional<size_t> slot_of(uint64_t map_key, std::span<Displacement const> displacements, size_t entry_count,
    std::string_view key);

}
