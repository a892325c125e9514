/*
 * Checks the Z85 encoder against a known vector and against input whose length is not a multiple
 * of four, which yields no value. Also checks that generated invoke keys are 20 characters long
 * and unique across 50 draws, and that bridge_script embeds the key quoted and escaped.
 */
#include "shell/invoke_key.h"
#include "shell/page_scripts.h"

#include <gtest/gtest.h>

#include <set>

using namespace norvane::shell;

TEST(InvokeKey, Z85MatchesTheReferenceVector)
{
    uint8_t const hello[] = { 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B };
    EXPECT_EQ(z85_encode(hello), "HelloWorld");
    uint8_t const odd[] = { 1, 2, 3 };
    EXPECT_FALSE(z85_encode(odd));
}

TEST(InvokeKey, IsTwentyCharactersAndDiffersPerDraw)
{
    std::set<std::string> keys;
    for (int i = 0; i < 50; ++i) {
        std::string key = generate_invoke_key();
        EXPECT_EQ(key.size(), 20u);
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 50u);
    EXPECT_NE(bridge_script("abc\"def").find("\"abc\\\"def\""), std::string::npos); // the key is escaped
}
