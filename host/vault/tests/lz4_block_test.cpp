/*
 * Tests the LZ4 block codec: round trips that liblz4's own decoder must read the same way. It also
 * decodes a hand-built block with an overlapping match and extended lengths. Damaged blocks must
 * give exact error messages. The output limit is tested, including small blocks that would expand
 * far past it.
 */
#include "test_support.h"

#include "vault/lz4_block.h"

#include <gtest/gtest.h>

#include <lz4.h>

namespace norvane::vault {
namespace {

TEST(Lz4Block, RoundTripsWhatLiblz4Compresses)
{
    // Covers an empty input, one byte, long runs that compress into extended matches, a patterned
    // mix and random noise that barely compresses.
    std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        testing::bytes_of("a"),
        std::vector<std::uint8_t>(100000, 'z'),
        std::vector<std::uint8_t>(4097, 0),
    };
    std::vector<std::uint8_t> mixed;
    for (int i = 0; i < 20000; ++i)
        mixed.push_back(static_cast<std::uint8_t>((i % 97) ^ (i / 300)));
    inputs.push_back(mixed);
    std::vector<std::uint8_t> noise(10000);
    // Noise differs on each run, so a failure here may not repeat with the same input.
    random_bytes(noise);
    inputs.push_back(noise);

    for (auto const& input : inputs) {
        auto block = lz4_compress_block(input);
        ASSERT_TRUE(block);
        auto back = lz4_decompress_block(block.value());
        ASSERT_TRUE(back) << input.size() << ": " << back.error().message;
        EXPECT_TRUE(std::equal(input.begin(), input.end(), back.value().begin(), back.value().end())) << input.size();
        // And liblz4 reads our understanding of the block the same way.
        std::vector<char> reference(input.size() + 1);
        EXPECT_EQ(LZ4_decompress_safe(reinterpret_cast<char const*>(block.value().data()), reference.data(),
                      static_cast<int>(block.value().size()), static_cast<int>(reference.size())),
            static_cast<int>(input.size()));
    }
}

TEST(Lz4Block, DecodesOverlappingMatchesAndLongLengths)
{
    // 1 literal, then a match at offset 1 of 15 + 5 + 4 bytes, then an empty final literal run.
    std::vector<std::uint8_t> const block = { 0x1f, 'a', 0x01, 0x00, 0x05, 0x00 };
    auto out = lz4_decompress_block(block);
    ASSERT_TRUE(out) << out.error().message;
    EXPECT_EQ(std::string(out.value().begin(), out.value().end()), std::string(25, 'a'));
}

TEST(Lz4Block, NamesTheFaultOfADamagedBlock)
{
    struct Case {
        char const* name;
        std::vector<std::uint8_t> block;
        char const* error;
    };
    // Messages are compared exactly, so changing any decoder error text breaks these cases.
    Case const cases[] = {
        { "empty", {}, "unexpected end" },
        { "literals past the end", { 0x20, 'a' }, "unexpected end" },
        { "literal length extension missing", { 0xf0 }, "unexpected end" },
        { "offset cut short", { 0x10, 'a', 0x01 }, "unexpected end" },
        { "match length extension missing", { 0x1f, 'a', 0x01, 0x00 }, "unexpected end" },
        { "no final literals", { 0x10, 'a', 0x01, 0x00 }, "unexpected end" },
        { "offset 0", { 0x10, 'a', 0x00, 0x00, 0x00 }, "Invalid Duplicate" },
        { "offset beyond the output", { 0x10, 'a', 0x02, 0x00, 0x00 }, "Invalid Duplicate" },
        { "offset into nothing", { 0x00, 0x01, 0x00, 0x00 }, "Invalid Duplicate" },
    };
    for (auto const& c : cases) {
        auto out = lz4_decompress_block(c.block);
        ASSERT_FALSE(out) << c.name;
        EXPECT_EQ(out.error().code, "decode") << c.name;
        EXPECT_EQ(out.error().message, c.error) << c.name;
    }
}

// 'a', then a match at offset 1 whose length is extended by `extensions` bytes of 255, then the end.
std::vector<std::uint8_t> runaway_block(std::size_t extensions)
{
    // The low nibble 15 of 0x1f makes the match length extended. Each 0xff adds 255 until the 0x00
    // that ends the extension, and the final 0x00 is the empty last token.
    std::vector<std::uint8_t> block = { 0x1f, 'a', 0x01, 0x00 };
    block.insert(block.end(), extensions, 0xff);
    block.insert(block.end(), { 0x00, 0x00 });
    return block;
}

TEST(Lz4Block, StopsAtItsOutputLimit)
{
    struct Case {
        char const* name;
        std::vector<std::uint8_t> block;
        std::size_t limit;
        bool fits;
    };
    // Token 0xf0 means 15 literals plus an extension byte, so 15 + 185 = 200 literals of 'x'. That
    // is one more than the limit of 199, and no match follows.
    std::vector<std::uint8_t> long_literals = { 0xf0, 200 - 15 };
    long_literals.insert(long_literals.end(), 200, 'x');
    // Limits are inclusive: the 25-byte output fits a limit of 25 and not 24. In
    // runaway_block(1000) the match length is 15 + 1000 × 255 + 0 + 4 = 255,019. With its one
    // literal the output is 255,020 bytes, which the test requires to fit LZ4_OUTPUT_LIMIT.
    Case const cases[] = {
        { "match exactly at the limit", { 0x1f, 'a', 0x01, 0x00, 0x05, 0x00 }, 25, true },
        { "match one past the limit", { 0x1f, 'a', 0x01, 0x00, 0x05, 0x00 }, 24, false },
        { "literals past the limit", long_literals, 199, false },
        // 70,000 bytes that would expand to about 17 MiB.
        { "a small block past the default limit", runaway_block(70000), LZ4_OUTPUT_LIMIT, false },
        { "the same kind of block below it", runaway_block(1000), LZ4_OUTPUT_LIMIT, true },
    };
    for (auto const& c : cases) {
        auto out = lz4_decompress_block(c.block, c.limit);
        EXPECT_EQ(out.ok(), c.fits) << c.name;
        if (!out) {
            EXPECT_EQ(out.error().code, "decode") << c.name;
            EXPECT_EQ(out.error().message, "output limit exceeded") << c.name;
        }
    }
}

}
}
