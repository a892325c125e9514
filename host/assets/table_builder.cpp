/*
 * Builds an asset table from source files. Each file is Brotli-compressed or kept raw, and a
 * compress-hash-displace search finds a hash key and per-bucket displacements that give every path
 * its own entry. Each script's SHA-256 source string is also collected. The search is seeded with
 * a fixed value, so equal inputs give an equal table.
 */
#include "table_builder.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace norvane::assets {

namespace {

// Buckets of about five keys, as in the usual compress-hash-displace construction.
constexpr size_t KEYS_PER_BUCKET = 5;

// Tries one hash key. The n keys fall into ceil(n/5) buckets by g, and each bucket tries every
// (d1, d2) in [0, n) until all its keys land on free, distinct slots. For 12 keys there are 3
// buckets and up to 144 pairs per bucket; a bucket that fits nowhere rejects this hash key.
std::optional<PerfectHashLayout> try_layout(std::vector<std::string> const& keys, uint64_t map_key)
{
    size_t const n = keys.size();
    size_t const bucket_count = (n + KEYS_PER_BUCKET - 1) / KEYS_PER_BUCKET;
    std::vector<KeyHashes> hashes;
    std::vector<std::vector<size_t>> buckets(bucket_count);
    for (size_t i = 0; i < n; ++i) {
        hashes.push_back(hash_key(map_key, keys[i]));
        buckets[hashes.back().g % bucket_count].push_back(i);
    }
    std::vector<size_t> order(bucket_count);
    for (size_t b = 0; b < bucket_count; ++b)
        order[b] = b;
    // Large buckets go first while most slots are still free; stable_sort keeps ties in bucket
    // order, so the result stays deterministic.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });

    PerfectHashLayout layout { map_key, std::vector<Displacement>(bucket_count, Displacement { 0, 0 }),
        std::vector<size_t>(n, SIZE_MAX) };
    std::vector<uint32_t> taken_in(n, 0); // generation stamp per slot for the current try
    uint32_t generation = 0;
    std::vector<uint32_t> placed;
    for (size_t b : order) {
        bool done = buckets[b].empty();
        for (uint32_t d1 = 0; d1 < n && !done; ++d1) {
            for (uint32_t d2 = 0; d2 < n && !done; ++d2) {
                // A new generation marks the slots this pair takes without clearing taken_in; a
                // stamp equal to it means two keys of the same bucket collided.
                ++generation;
                placed.clear();
                bool fits = true;
                for (size_t key : buckets[b]) {
                    uint32_t slot = displaced_index(hashes[key], Displacement { d1, d2 }, uint32_t(n));
                    if (layout.slots[slot] != SIZE_MAX || taken_in[slot] == generation) {
                        fits = false;
                        break;
                    }
                    taken_in[slot] = generation;
                    placed.push_back(slot);
                }
                if (!fits)
                    continue;
                // Slots are written only once the whole bucket fits, so a failed pair leaves
                // layout.slots untouched.
                for (size_t k = 0; k < placed.size(); ++k)
                    layout.slots[placed[k]] = buckets[b][k];
                layout.displacements[b] = Displacement { d1, d2 };
                done = true;
            }
        }
        if (!done)
            return std::nullopt;
    }
    return layout;
}

}

PerfectHashLayout layout_perfect_hash(std::vector<std::string> const& keys)
{
    // An empty key set gets key 0 and no displacements, for which slot_of always answers
    // std::nullopt.
    if (keys.empty())
        return PerfectHashLayout { 0, {}, {} };
    std::mt19937_64 keys_to_try(0x6e6f7276616e65ULL); // fixed seed: the same build gives the same table
    // Each attempt draws a new hash key. Duplicate keys hash alike and collide under every key, so
    // they always end in the exception after 1000 attempts.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (auto layout = try_layout(keys, keys_to_try()))
            return *layout;
    }
    throw std::runtime_error("no perfect hash found for the asset keys");
}

Bytes brotli_encode(std::span<uint8_t const> bytes, int quality)
{
    // The bound sizes the buffer. size goes in as the buffer's capacity and comes back as the
    // count of bytes written, which the resize keeps.
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    Bytes out(size ? size : 16);
    size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(), &size,
            out.data()))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

std::string script_hash(std::span<uint8_t const> bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    // The encoded length includes the terminating NUL that sodium_bin2base64 writes, so
    // std::string(base64) stops there.
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64) + "'";
}

std::vector<ScriptSource> script_sources(std::vector<SourceFile> const& files)
{
    std::vector<SourceFile const*> scripts;
    for (auto const& f : files)
        if (f.key.ends_with(".js"))
            scripts.push_back(&f);
    // Lowercases only for the ordering; the hashes use the files' own bytes. stable_sort keeps
    // input order for paths that differ only in case, such as "/A.js" and "/a.js".
    auto folded = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    std::stable_sort(scripts.begin(), scripts.end(),
        [&](SourceFile const* a, SourceFile const* b) { return folded(a->key) < folded(b->key); });
    std::vector<ScriptSource> sources;
    for (auto const* f : scripts)
        sources.push_back(ScriptSource { ScriptSourceKind::Script, script_hash(f->bytes) });
    return sources;
}

AssetTable make_table(std::vector<SourceFile> const& files, bool raw_streams)
{
    struct Storage {
        std::vector<std::string> keys;
        std::vector<Bytes> streams;
        std::vector<Displacement> displacements;
        std::vector<AssetEntry> entries;
    };
    auto storage = std::make_shared<Storage>();
    for (auto const& f : files) {
        storage->keys.push_back(f.key);
        // Compresses at quality 5, not the header's default of 11; raw_streams stores the bytes as
        // given.
        storage->streams.push_back(raw_streams ? f.bytes : brotli_encode(f.bytes, 5));
    }
    PerfectHashLayout layout = layout_perfect_hash(storage->keys);
    storage->displacements = layout.displacements;
    // Entries follow slot order, so entry i is the file that the layout placed at slot i, which is
    // where slot_of looks.
    for (size_t input : layout.slots)
        storage->entries.push_back(AssetEntry { storage->keys[input], storage->streams[input] });
    PerfectHashMap<AssetEntry> assets { layout.key, storage->displacements, storage->entries };
    // The storage object goes to the table together with the maps built over its vectors; the
    // page-scripts map is empty.
    return AssetTable(assets, script_sources(files), PerfectHashMap<PageScripts> { 0, {}, {} }, storage);
}

}
