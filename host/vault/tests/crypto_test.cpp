/*
 * Checks the vault's hashing primitives against fixed expected outputs. HKDF-SHA256, HMAC-SHA256
 * and scrypt are run on known vectors. Client ids derived from a name are checked, and the
 * Argon2id vault key both directly and through hash_vault_password with the build's salt. Results
 * are compared as lowercase hex strings.
 */
#include "test_support.h"

#include <gtest/gtest.h>

namespace norvane::vault {
namespace {

using testing::bytes_of;
using testing::from_hex;

TEST(Hkdf, MatchesPublishedVectors)
{
    struct Case {
        std::string ikm, salt, info, okm;
    };
    std::string const ikm(44, 'b');
    // RFC 5869 cases 1 and 3 (the second with empty salt and info, as the age header key uses).
    Case const cases[] = {
        { "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "000102030405060708090a0b0c", "f0f1f2f3f4f5f6f7f8f9",
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865" },
        { "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "", "",
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8" },
    };
    for (auto const& c : cases) {
        auto const info = from_hex(c.info);
        // Asks for half as many bytes as the expected hex has digits, so each case derives exactly
        // the length it checks.
        std::vector<std::uint8_t> out(c.okm.size() / 2);
        // info is raw bytes passed through a string_view, so none of its bytes are treated as
        // text.
        hkdf_sha256(from_hex(c.ikm), from_hex(c.salt), std::string_view(reinterpret_cast<char const*>(info.data()), info.size()), out);
        EXPECT_EQ(to_hex(out), c.okm);
    }
}

TEST(HmacSha256, MatchesPublishedVector)
{
    std::array<std::uint8_t, 32> mac {};
    hmac_sha256(bytes_of("Jefe"), bytes_of("what do ya want for nothing?"), mac);
    EXPECT_EQ(to_hex(mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Scrypt, MatchesPublishedVector)
{
    // RFC 7914, N = 16384, r = 8, p = 1: the first 32 of its 64 bytes.
    std::array<std::uint8_t, 32> key {};
    // The third argument is the cost exponent: 14 gives N = 2^14 = 16384.
    ASSERT_TRUE(scrypt_sodium(bytes_of("pleaseletmein"), bytes_of("SodiumChloride"), 14, key));
    EXPECT_EQ(to_hex(key), "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2");
}

TEST(ClientId, IsTheHmacSha512PrefixOfTheName)
{
    EXPECT_EQ(to_hex(client_id_of(bytes_of("norvane"))), "4fddbba0e6b8fd1cb1b1a7963dbfb7b49af23fd5162dd9f0");
    // An empty name still yields a full id of 48 hex digits, the same length as any other name's.
    EXPECT_EQ(to_hex(client_id_of({})), "b936cee86c9f87aa5d3c6f2e84cb5a4239a5fe50480a6ec6");
}

// Expected keys computed with an independent Argon2 implementation (hash-wasm).
TEST(VaultKey, MatchesIndependentArgon2idWithTwoLanes)
{
    struct Case {
        std::string password, salt, key;
    };
    Case const cases[] = {
        { "correct horse battery", "quiet-harbor-lantern-meadow-ox",
            "16ab58e6dbedffb6c1d9cd2651a1d6bf24c20ed4518f82150acce5c93d3aa24b" },
        { "пароль", "other-salt-words-for-testing-x", "5e0150404ea662c5e84bcfeb6d5662e408143fbaac473438ea455a0b9240c02e" },
    };
    for (auto const& c : cases) {
        auto key = argon2id_vault_key(bytes_of(c.password), bytes_of(c.salt));
        ASSERT_TRUE(key) << key.error().message;
        EXPECT_EQ(to_hex(key.value().bytes()), c.key) << c.password;
    }
}

TEST(VaultKey, UsesTheBuildSalt)
{
    // hash_vault_password must equal the direct Argon2id derivation over vault_salt(), whatever
    // salt the build uses.
    ASSERT_EQ(vault_salt().size(), 30u);
    auto key = hash_vault_password("correct horse battery");
    ASSERT_TRUE(key);
    auto expected = argon2id_vault_key(bytes_of("correct horse battery"), as_bytes(vault_salt()));
    ASSERT_TRUE(expected);
    EXPECT_EQ(to_hex(key.value().bytes()), to_hex(expected.value().bytes()));
    // The fixed key is expected only when the build keeps the default salt. Builds with another
    // salt check just the agreement above.
    if (vault_salt() == NORVANE_DEFAULT_SALT) {
        EXPECT_EQ(to_hex(key.value().bytes()), "16ab58e6dbedffb6c1d9cd2651a1d6bf24c20ed4518f82150acce5c93d3aa24b");
    }
}

}
}
