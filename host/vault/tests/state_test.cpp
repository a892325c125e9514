/*
 * Tests the binary layout of a vault snapshot state. A state that uses every field is serialised
 * and compared, byte for byte, with a hand-built expected layout. Counts are little-endian u64,
 * ids are 24 bytes, and strings carry a u64 length prefix. Optionals carry a one-byte tag, and
 * times are u64 seconds plus u32 nanoseconds. It also checks that every truncated input and every
 * bad optional tag fails to decode, and that nanoseconds of a billion or more carry into seconds.
 */
#include "test_support.h"

#include "vault/state.h"

#include <gtest/gtest.h>

namespace norvane::vault {
namespace {

Id24 id_filled(std::uint8_t value)
{
    Id24 id;
    id.fill(value);
    return id;
}

PlainBytes text(std::string_view value) { return plain_bytes(as_bytes(value)); }

// Includes present and absent optionals and empty strings, so that each tag and each length edge
// is encoded.
SnapshotState full_state()
{
    ClientState client;
    client.key_store[id_filled(0x11)] = text("K");
    VaultEntry vault;
    vault.key = text("VK");
    vault.records[id_filled(0x22)] = Record { text("D"), text("R"), text("B") };
    vault.records[id_filled(0x23)] = Record { text(""), std::nullopt, text("") };
    client.vaults[id_filled(0x33)] = vault;
    client.store.entries[text("k1")] = StoreEntry { text("v1"), TimeValue { 1700000000, 5 } };
    client.store.entries[text("k2")] = StoreEntry { text(""), std::nullopt };
    client.store.scan_interval = TimeValue { 60, 7 };
    client.store.created = TimeValue { 1600000000, 123456789 };
    client.store.last_scan = std::nullopt;
    SnapshotState state;
    state.clients[id_filled(0xaa)] = client;
    return state;
}

// The layout written out by hand, field by field.
class Expected {
public:
    Expected& u8(std::uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    // Little-endian: v >> 0 goes first, so u32(5) gives 05 00 00 00.
    Expected& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Expected& u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Expected& id(std::uint8_t v)
    {
        for (int i = 0; i < 24; ++i)
            u8(v);
        return *this;
    }
    // A u64 length, then the raw bytes: str("K") is 9 bytes.
    Expected& str(std::string_view s)
    {
        u64(s.size());
        for (char c : s)
            u8(static_cast<std::uint8_t>(c));
        return *this;
    }
    std::vector<std::uint8_t> const& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

TEST(State, SerialisesEveryFieldInTheFileLayout)
{
    Expected e;
    e.u64(1).id(0xaa);
    e.u64(1).id(0x11).str("K");
    e.u64(1).id(0x33).str("VK").u64(2);
    e.id(0x22).str("D").u8(1).str("R").str("B");
    e.id(0x23).str("").u8(0).str("");
    e.u64(2);
    e.str("k1").str("v1").u8(1).u64(1700000000).u32(5);
    e.str("k2").str("").u8(0);
    e.u8(1).u64(60).u32(7);
    e.u64(1600000000).u32(123456789);
    e.u8(0);

    auto const bytes = serialize_state(full_state());
    // Compared as hex so that a mismatch shows the differing bytes.
    EXPECT_EQ(to_hex(bytes), to_hex(e.bytes()));
    auto back = deserialize_state(e.bytes());
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(back.value() == full_state());
}

TEST(State, EmptyStateIsOneZeroCount)
{
    // An empty state is just a zero client count, eight zero bytes.
    EXPECT_EQ(to_hex(serialize_state({})), "0000000000000000");
}

TEST(State, EveryTruncationFailsAsADecodingError)
{
    auto const bytes = serialize_state(full_state());
    // Every proper prefix, from zero bytes up to one short of the whole, must fail with the same
    // error.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        auto result = deserialize_state(std::span(bytes).first(length));
        ASSERT_FALSE(result) << length;
        EXPECT_EQ(result.error().code, "decode");
        EXPECT_EQ(result.error().message, "end of input");
    }
}

TEST(State, RefusesBadTagsAndHugeCounts)
{
    auto bytes = serialize_state(full_state());
    // The revocation tag of the first record (after the record id and the data "D").
    std::size_t const tag = 8 + 24 + 8 + 24 + 9 + 8 + 24 + 10 + 8 + 24 + 9;
    ASSERT_EQ(bytes[tag], 1);
    bytes[tag] = 2;
    auto result = deserialize_state(bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "invalid optional tag");

    Expected huge;
    // Huge counts with almost no bytes behind them must end as "end of input".
    huge.u64(UINT64_MAX).id(1).u64(UINT64_MAX);
    result = deserialize_state(huge.bytes());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "end of input");
}

TEST(State, CarriesWholeSecondsOutOfNanoseconds)
{
    Expected e;
    // One client with empty maps, no scan interval, created at 10 s plus 2,500,000,000 ns, and no
    // last scan. Decoding carries this to 12 s and 500,000,000 ns.
    e.u64(1).id(1).u64(0).u64(0).u64(0).u8(0).u64(10).u32(2'500'000'000u).u8(0);
    auto result = deserialize_state(e.bytes());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result.value().clients.begin()->second.store.created, (TimeValue { 12, 500'000'000 }));
}

}
}
