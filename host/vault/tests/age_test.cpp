/*
 * Checks age_encrypt and age_decrypt against each other and against the age v1 layout. It covers
 * round trips at sizes around chunk boundaries with exact file lengths, and the header's byte
 * positions. A table of damaged or foreign files must each fail with code "decrypt" and a telling
 * message. A work-factor limit must be enforced before any key derivation. pattern builds varied
 * plaintext, and header_length finds where the payload starts.
 */
#include "test_support.h"

#include "vault/age.h"

#include <gtest/gtest.h>

#include <functional>

namespace norvane::vault {
namespace {

using testing::bytes_of;
using testing::TEST_WORK_FACTOR;

std::vector<std::uint8_t> pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    return bytes;
}

std::size_t header_length(std::vector<std::uint8_t> const& file)
{
    std::string const text(file.begin(), file.end());
    // The header ends at the newline after the "---" MAC line, which is where the payload nonce
    // begins. The +1 inside skips the newline that opens "\n---".
    return text.find('\n', text.find("\n---")+1) + 1;
}

TEST(Age, RoundTripsAcrossChunkBoundaries)
{
    auto const passphrase = bytes_of("пароль ✓");
    for (std::size_t size : { 0, 1, 1000, 65535, 65536, 65537, 131072, 200000 }) {
        auto const plain = pattern(size);
        auto file = age_encrypt(passphrase, plain, TEST_WORK_FACTOR);
        ASSERT_TRUE(file) << size;
        // Empty plaintext still costs one chunk. With chunk size C, a size of C + 1 needs 2
        // chunks, so the file is 150 + 16 + (C + 1) + 32 bytes: header, payload nonce, plaintext,
        // and one 16-byte tag per chunk.
        std::size_t const chunks = size == 0 ? 1 : (size + AGE_CHUNK_SIZE - 1) / AGE_CHUNK_SIZE;
        // A two-digit work factor gives a 150-byte header.
        EXPECT_EQ(file.value().size(), 150 + 16 + size + 16 * chunks) << size;
        // The third argument caps the work factor accepted from the file. 23 leaves room above the
        // factor these files were written with.
        auto back = age_decrypt(passphrase, file.value(), 23);
        ASSERT_TRUE(back) << size << ": " << back.error().message;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.value().begin(), back.value().end())) << size;
    }
}

TEST(Age, WritesTheStandardHeader)
{
    auto file = age_encrypt(bytes_of("p"), bytes_of("x"), 19, testing::fake_scrypt);
    ASSERT_TRUE(file);
    std::string const text(file.value().begin(), file.value().end());
    EXPECT_TRUE(text.starts_with("age-encryption.org/v1\n-> scrypt ")) << text;
    // The 22-byte version line and "-> scrypt " make 32 bytes. The 22 salt characters end at 54,
    // where " 19\n" sits, and the 43-character stanza body starts at 58. Adding "\n--- ", a
    // 43-character MAC and its newline gives 101 + 5 + 43 + 1 = 150.
    EXPECT_EQ(text.substr(32 + 22, 4), " 19\n");
    EXPECT_EQ(text.substr(36 + 22 + 43, 5), "\n--- ");
    EXPECT_EQ(header_length(file.value()), 150u);
}

TEST(Age, RefusesDamagedOrForeignFiles)
{
    auto const passphrase = bytes_of("secret");
    auto const two_chunks = age_encrypt(passphrase, pattern(2 * AGE_CHUNK_SIZE), TEST_WORK_FACTOR).value();
    auto const small = age_encrypt(passphrase, pattern(100), TEST_WORK_FACTOR).value();
    std::size_t const header = header_length(small);

    // `from` must occur in the file; otherwise find returns npos and replace throws. "leading zero
    // work factor" therefore depends on TEST_WORK_FACTOR being written as " 10\n".
    auto replace_line = [](std::vector<std::uint8_t> file, std::string_view from, std::string_view to) {
        std::string text(file.begin(), file.end());
        text.replace(text.find(from), from.size(), to);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    struct Case {
        char const* name;
        std::function<std::vector<std::uint8_t>()> make;
        char const* reason;
    };
    // Flipped offsets follow the layout checked above. Byte 4 is in the version line, 33 in the
    // salt that starts at 32, and 60 in the stanza body that starts at 58. header - 3 is in the
    // MAC and header + 2 in the payload nonce. An empty reason matches any message, so those cases
    // check only the error code.
    Case const cases[] = {
        { "version line", [&] { auto f = small; f[4] ^= 1; return f; }, "not an age v1 file" },
        { "empty input", [&] { return std::vector<std::uint8_t>(); }, "not an age v1 file" },
        { "salt", [&] { auto f = small; f[33] ^= 1; return f; }, "" },
        { "stanza body", [&] { auto f = small; f[60] ^= 1; return f; }, "" },
        { "header MAC", [&] { auto f = small; f[header - 3] ^= 1; return f; }, "" },
        { "payload nonce", [&] { auto f = small; f[header + 2] ^= 1; return f; }, "failed authentication" },
        { "last byte", [&] { auto f = small; f.back() ^= 1; return f; }, "failed authentication" },
        { "truncated chunk", [&] { auto f = small; f.pop_back(); return f; }, "failed authentication" },
        { "appended byte", [&] { auto f = small; f.push_back(0); return f; }, "failed authentication" },
        { "no payload nonce", [&] { return std::vector<std::uint8_t>(small.begin(), small.begin() + static_cast<long>(header) + 8); }, "nonce" },
        { "final chunk dropped", [&] { auto f = two_chunks; f.resize(f.size() - AGE_CHUNK_SIZE - 16); return f; }, "failed authentication" },
        { "header truncated", [&] { return std::vector<std::uint8_t>(small.begin(), small.begin() + 40); }, "truncated" },
        { "second stanza", [&] { return replace_line(small, "\n---", "\n-> X25519 abc\nAAAA\n---"); }, "exactly one scrypt" },
        { "leading zero work factor", [&] { return replace_line(small, " 10\n", " 010\n"); }, "work factor" },
        { "byte outside the alphabet in the MAC", [&] { auto f = small; f[header - 2] = 0xAF; return f; }, "malformed header MAC" },
        { "padded salt", [&] {
              // The salt starts after "scrypt " and is 22 characters long, so "==" lands right
              // after it as base64 padding.
              std::string text(small.begin(), small.end());
              auto const start = text.find("scrypt ") + 7;
              text.insert(start + 22, "==");
              return std::vector<std::uint8_t>(text.begin(), text.end());
          }, "salt" },
    };
    for (auto const& c : cases) {
        auto result = age_decrypt(passphrase, c.make(), 23);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, "decrypt") << c.name;
        EXPECT_NE(result.error().message.find(c.reason), std::string::npos) << c.name << ": " << result.error().message;
    }

    auto wrong = age_decrypt(bytes_of("other"), small, 23);
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message.find("wrong passphrase"), std::string::npos);
}

TEST(Age, RefusesAWorkFactorAboveTheLimitWithoutDerivingAKey)
{
    auto file = age_encrypt(bytes_of("p"), bytes_of("x"), 12, testing::fake_scrypt);
    ASSERT_TRUE(file);
    // The counter is shared, so it is reset just before the call being measured.
    testing::fake_scrypt_calls = 0;
    // The limit is inclusive: a file written with factor 12 is refused at 11 before fake_scrypt
    // runs even once, and is accepted at 12.
    auto refused = age_decrypt(bytes_of("p"), file.value(), 11, testing::fake_scrypt);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("above the limit"), std::string::npos);
    EXPECT_EQ(testing::fake_scrypt_calls, 0);
    EXPECT_TRUE(age_decrypt(bytes_of("p"), file.value(), 12, testing::fake_scrypt));
}

}
}
