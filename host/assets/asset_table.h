#pragma once

#include "perfect_hash.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::assets {

using Bytes = std::vector<uint8_t>;

// One embedded file: its path key ("/index.html", "/assets/...") and its bytes as one brotli stream.
struct AssetEntry {
    std::string_view key;
    std::span<uint8_t const> data;
};

enum class ScriptSourceKind { Script };

struct ScriptSource {
    ScriptSourceKind kind;
    std::string text; // "'sha256-" + base64 + "'"
    bool operator==(ScriptSource const&) const = default;
};

struct PageScripts {
    std::string_view page;
    std::span<ScriptSource const> sources;
};

template<typename Entry>
struct PerfectHashMap {
    uint64_t key = 0;
    std::span<Displacement const> displacements;
    std::span<Entry const> entries;

    Entry const* find(std::string_view wanted) const
    {
        auto slot = slot_of(key, displacements, entries.size(), wanted);
        if (!slot)
            return nullptr;
        Entry const& entry = entries[*slot];
        return entry_key(entry) == wanted ? &entry : nullptr;
    }

private:
    static std::string_view entry_key(AssetEntry const& e) { return e.key; }
    static std::string_view entry_key(PageScripts const& e) { return e.page; }
};

// The web application's build output, compiled into the executable. Immutable and stateless:
// every call decompresses afresh, so it is safe to use from any thread without a lock.
class AssetTable {
public:
    // storage keeps alive whatever the spans point into (nothing for the compiled-in literal).
    AssetTable(PerfectHashMap<AssetEntry> assets, std::vector<ScriptSource> script_hashes,
        PerfectHashMap<PageScripts> inline_script_hashes, std::shared_ptr<void const> storage = {});

    // The file's uncompressed bytes; std::nullopt when absent or when its stream does not decode.
    std::optional<Bytes> get(std::string_view key) const;
    // Every script hash of the build plus the page's own inline-script hashes.
    std::vector<ScriptSource> page_script_sources(std::string_view page) const;

    std::span<AssetEntry const> entries() const { return m_assets.entries; }
    std::vector<ScriptSource> const& script_hashes() const { return m_script_hashes; }
    AssetEntry const* find(std::string_view key) const { return m_assets.find(key); }

private:
    PerfectHashMap<AssetEntry> m_assets;
    std::vector<ScriptSource> m_script_hashes;
    PerfectHashMap<PageScripts> m_inline_script_hashes;
    std::shared_ptr<void const> m_storage;
};

// Decodes one brotli stream through 4,096-byte buffers; std::nullopt on a damaged or truncated stream.
std::optional<Bytes> brotli_decode(std::span<uint8_t const> stream);

// The table compiled from the web build (generated source).
AssetTable embedded_asset_table();

}
