// Per-request cost of serving against raw brotli decoding of the same stream, and the perfect-hash
// lookup against std::unordered_map over the same keys.

#include "assets/asset_server.h"
#include "shell/origin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

using namespace norvane;
using Clock = std::chrono::steady_clock;

namespace {

// Runs f the given number of times back to back and returns the mean wall-clock nanoseconds per
// call, loop overhead included.
template<typename F>
double nanoseconds_per_call(F&& f, int calls)
{
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

// Alternates the two measurements in rounds and keeps each one's median, so drift hits both alike.
template<typename A, typename B>
std::pair<double, double> paired(A&& a, B&& b, int calls, int rounds = 15)
{
    std::vector<double> as, bs;
    for (int r = 0; r < rounds; ++r) {
        as.push_back(nanoseconds_per_call(a, calls));
        bs.push_back(nanoseconds_per_call(b, calls));
    }
    std::sort(as.begin(), as.end());
    std::sort(bs.begin(), bs.end());
    // Index rounds / 2 is the median of each sorted list; with the default 15 rounds it is the
    // eighth value of each.
    return { as[rounds / 2], bs[rounds / 2] };
}

// Transparent hash which, with std::equal_to<> on the map, lets map.find take a string_view
// without building a std::string, so both lookups below take the same key type.
struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
};

// Every timed result is written here; the volatile store keeps the compiler from dropping the work
// being measured.
volatile size_t sink;

}

int main()
{
    assets::AssetTable table = assets::embedded_asset_table();
    auto settings = shell::serve_settings(manifest::app_configuration().security);

    assets::AssetEntry const* page = table.find("/index.html");
    // The script is the .js entry with the largest compressed size.
    assets::AssetEntry const* script = nullptr;
    for (auto const& e : table.entries())
        if (e.key.ends_with(".js") && (!script || e.data.size() > script->data.size()))
            script = &e;

    std::printf("asset table: %zu entries\n", table.entries().size());
    for (auto const* entry : { page, script }) {
        if (!entry)
            continue;
        std::string uri = std::string(shell::ORIGIN) + std::string(entry->key);
        // The decoded size only picks the calls per round: above 100,000 bytes 20 calls, otherwise
        // 2,000.
        size_t plain = assets::brotli_decode(entry->data)->size();
        int calls = plain > 100000 ? 20 : 2000;
        auto [serve_ns, decode_ns] = paired([&] { sink = assets::serve(table, settings, uri).body.size(); },
            [&] { sink = assets::brotli_decode(entry->data)->size(); }, calls);
        std::printf("%-40s %8zu B -> %8zu B  serve %9.1f us  raw decode %9.1f us  ratio %.3f (goal <= 1.15)\n",
            std::string(entry->key).c_str(), entry->data.size(), plain, serve_ns / 1000, decode_ns / 1000,
            serve_ns / decode_ns);
    }

    std::vector<std::string_view> keys;
    std::unordered_map<std::string, assets::AssetEntry const*, Hash, std::equal_to<>> map;
    for (auto const& e : table.entries()) {
        keys.push_back(e.key);
        map.emplace(std::string(e.key), &e);
    }
    // Passes per round: about 200,000 lookups in all, so 400 keys give 500 passes; the max with 1
    // keeps an empty table from dividing by zero.
    int const rounds = 200000 / int(std::max<size_t>(keys.size(), 1));
    auto [phf_ns, map_ns] = paired(
        [&] {
            for (auto k : keys)
                sink = size_t(table.find(k));
        },
        [&] {
            for (auto k : keys)
                sink = size_t(map.find(k)->second);
        },
        rounds);
    // Each pass looks up every key once, so a pass's time divided by the key count is the cost of
    // one lookup.
    std::printf("lookup per key: perfect hash %.1f ns, std::unordered_map %.1f ns (ratio %.2f)\n",
        phf_ns / double(keys.size()), map_ns / double(keys.size()), phf_ns / map_ns);
    return 0;
}
