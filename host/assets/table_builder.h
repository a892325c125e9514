#pragma once

#include "asset_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::assets {

// Build-side helpers: the generator uses them to compile the web build into a table, and tests
// use them to make small tables of their own.

struct SourceFile {
    std::string key; // "/index.html", "/assets/app.js"
    Bytes bytes;
};

struct PerfectHashLayout {
    uint64_t key;
    std::vector<Displacement> displacements;
    std::vector<size_t> slots; // slots[i]: index into the input keys of the key stored at entry i
};

// Chooses a hash key and displacements so that every key lands on its own entry; deterministic.
PerfectHashLayout layout_perfect_hash(std::vector<std::string> const& keys);

Bytes brotli_encode(std::span<uint8_t const> bytes, int quality = 11);

// "'sha256-" + base64 of the SHA-256 digest + "'".
std::string script_hash(std::span<uint8_t const> bytes);

// One source per ".js" file, ordered by path compared without regard to letter case.
std::vector<ScriptSource> script_sources(std::vector<SourceFile> const& files);

// A table that owns its data (each file compressed as given, unless raw_streams is set).
AssetTable make_table(std::vector<SourceFile> const& files, bool raw_streams = false);

}
