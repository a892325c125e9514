/*
 * Tests the asset table built by make_table: each key finds its own bytes, unknown keys miss, the
 * perfect-hash layout has a fixed displacement count, an empty map finds nothing, and broken
 * Brotli streams fail to decode. It also checks the script hashes used as script sources. The
 * helpers build a given number of script files, each with a distinct key and distinct content. The
 * last test reads the table embedded in the build.
 */
#include "assets/asset_table.h"
#include "assets/table_builder.h"

#include <gtest/gtest.h>

using namespace norvane::assets;

namespace {

Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::vector<SourceFile> files(size_t count)
{
    std::vector<SourceFile> list;
    for (size_t i = 0; i < count; ++i)
        list.push_back(SourceFile { "/assets/file-" + std::to_string(i) + ".js", bytes("content " + std::to_string(i)) });
    return list;
}

}

TEST(AssetTable, EveryKeyLandsOnItsOwnEntry)
{
    // The sizes run from one and two entries up to larger tables, so lookups are checked at
    // several layouts; 38 is the size the next test measures.
    for (size_t count : { 1u, 2u, 38u, 200u }) {
        auto list = files(count);
        AssetTable table = make_table(list);
        ASSERT_EQ(table.entries().size(), count);
        for (auto const& f : list) {
            auto body = table.get(f.key);
            ASSERT_TRUE(body) << f.key;
            EXPECT_EQ(*body, f.bytes);
        }
        EXPECT_FALSE(table.get("/assets/file-x.js"));
        // A key that is a prefix of a stored key must miss, so get compares the whole key and does
        // not accept an occupied slot alone.
        EXPECT_FALSE(table.get("/assets/file-0.j")); // same slot family, other bytes
    }
}

TEST(AssetTable, ThirtyEightEntriesUseEightDisplacementPairs)
{
    std::vector<std::string> keys;
    for (auto const& f : files(38))
        keys.push_back(f.key);
    // Pins the displacement count for 38 keys at 8, so any change in how the layout sizes itself
    // shows up here.
    EXPECT_EQ(layout_perfect_hash(keys).displacements.size(), 8u);
}

TEST(AssetTable, MapWithoutDisplacementsHoldsNothing)
{
    // A map whose displacement list is empty must answer nullptr from find, whatever its first
    // field holds.
    PerfectHashMap<AssetEntry> empty { 42, {}, {} };
    EXPECT_EQ(empty.find("/index.html"), nullptr);
}

TEST(AssetTable, DamagedOrTruncatedStreamCountsAsMissing)
{
    Bytes big(20000);
    // Fills 20000 bytes with a non-constant pattern, so the compressed stream is long enough to
    // cut in half and to damage in the middle.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t((i * 7919) >> 3);
    Bytes stream = brotli_encode(big);
    ASSERT_EQ(brotli_decode(stream), big);

    Bytes truncated(stream.begin(), stream.begin() + stream.size() / 2);
    Bytes damaged = stream;
    damaged[0] ^= 0xff;
    damaged[damaged.size() / 2] ^= 0x55;
    // A valid stream followed by one extra byte must fail too, so the decoder rejects trailing
    // data as well as short or corrupt input.
    Bytes trailing = stream;
    trailing.push_back(0);
    EXPECT_FALSE(brotli_decode(truncated));
    EXPECT_FALSE(brotli_decode(damaged));
    EXPECT_FALSE(brotli_decode(trailing));
    EXPECT_FALSE(brotli_decode(Bytes {}));

    // A table built from the truncated stream, with the second argument true, answers get for that
    // key as missing rather than with partial bytes.
    AssetTable table = make_table({ { "/a.js", truncated } }, true);
    EXPECT_FALSE(table.get("/a.js"));
}

TEST(AssetTable, ScriptHashesFollowPathsWithoutRegardToCase)
{
    std::vector<SourceFile> list = {
        { "/assets/b.js", bytes("b") },
        { "/assets/A.js", bytes("a") },
        { "/index.html", bytes("<html>") },
        { "/assets/c.css", bytes("c") },
    };
    // Only the two .js keys yield sources, A.js first and then b.js, and each holds script_hash of
    // that file's bytes.
    auto sources = script_sources(list);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].text, script_hash(bytes("a")));
    EXPECT_EQ(sources[1].text, script_hash(bytes("b")));
    // SHA-256("abc"), standard base64.
    EXPECT_EQ(script_hash(bytes("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // 53 characters: 8 for "'sha256-", 44 base64 characters for the 32-byte digest, and 1 for the
    // closing quote.
    EXPECT_EQ(script_hash(bytes("abc")).size(), 53u);
}

TEST(AssetTable, EmbeddedBuildHasStartPageAndScriptHashes)
{
    AssetTable table = embedded_asset_table();
    auto page = table.get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_NE(std::string(page->begin(), page->end()).find("/assets/"), std::string::npos);
    size_t scripts = 0;
    for (auto const& entry : table.entries())
        scripts += entry.key.ends_with(".js");
    EXPECT_EQ(table.script_hashes().size(), scripts);
    // The start page's script sources must equal the table's full list of script hashes.
    EXPECT_EQ(table.page_script_sources("/index.html"), table.script_hashes());
}
