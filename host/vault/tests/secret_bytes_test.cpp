/*
 * Tests SecretBytes, a buffer that holds a copy of key bytes. It can be moved and move-assigned,
 * and create fails when the fill callback returns false. A death test checks that writing to the
 * bytes, or reading one byte past their end, kills the process.
 */
#include "test_support.h"

#include <gtest/gtest.h>

namespace norvane::vault {
namespace {

TEST(SecretBytes, HoldsACopyAndMovesOwnership)
{
    auto secret = SecretBytes::copy_of(testing::bytes_of("key bytes"));
    ASSERT_TRUE(secret);
    SecretBytes moved = std::move(secret).value();
    EXPECT_EQ(std::string(moved.bytes().begin(), moved.bytes().end()), "key bytes");

    auto other = SecretBytes::copy_of(testing::bytes_of("x"));
    ASSERT_TRUE(other);
    moved = std::move(other).value(); // the old pages are freed, the new ones kept
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved.bytes()[0], 'x');
}

TEST(SecretBytes, FailedFillGivesNoKey)
{
    // A fill callback that returns false must leave no SecretBytes value.
    auto secret = SecretBytes::create(32, [](std::span<std::uint8_t>) { return false; });
    EXPECT_FALSE(secret);
}

using SecretBytesDeathTest = ::testing::Test;

TEST_F(SecretBytesDeathTest, KeyPagesAreReadOnlyAndGuarded)
{
    // The "threadsafe" style runs each death statement in a freshly started child process, not a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto secret = SecretBytes::copy_of(std::vector<std::uint8_t>(32, 7));
    ASSERT_TRUE(secret);
    // The pointer is volatile so that the write and the read below are really performed and cannot
    // be optimised away.
    auto* data = const_cast<std::uint8_t volatile*>(secret.value().bytes().data());
    EXPECT_DEATH({ data[0] = 1; }, "");
    // Index 32 is one byte past the 32 key bytes.
    EXPECT_DEATH({ [[maybe_unused]] std::uint8_t past_end = data[32]; }, "");
    // The writes ran only in the dying child processes, so this process still sees the original 7.
    EXPECT_EQ(data[0], 7);
}

}
}
