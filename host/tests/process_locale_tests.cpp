/*
 * Checks use_russian_locale, which runs before the toolkit's own setlocale(LC_ALL, ""), in two
 * environments. In both, LC_TIME and LC_MESSAGES end up Russian and the other categories keep what
 * the user's variables gave them. When LC_ALL is set it is removed from the environment, yet its
 * value still reaches the categories it covered, and LANGUAGE is set to ru.
 */
#include "app/process_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <optional>
#include <string>

using namespace norvane;

namespace {

// Every variable a case may touch. Each is saved and cleared in SetUp so no outside setting leaks
// into a case.
constexpr char const* const VARIABLES[] = { "LC_ALL", "LANG", "LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
    "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
    "LC_MEASUREMENT", "LC_IDENTIFICATION" };

// Sets the locale variables of a case and puts the process's own back afterwards.
class ProcessLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loads the Russian locale once as a probe and skips the test when it is missing, since
        // the expected category values depend on it.
        locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", nullptr);
        if (!russian)
            GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed (scripts/install.sh generates it)";
        freelocale(russian);
        for (char const* name : VARIABLES) {
            char const* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
    }

    void TearDown() override
    {
        for (auto const& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Resets the process locale to C so later tests do not inherit the one start_toolkit set.
        std::setlocale(LC_ALL, "C");
    }

    // The toolkit's setlocale(LC_ALL, "") after the host has set the variables.
    static void start_toolkit()
    {
        app::use_russian_locale();
        ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    }

    // setlocale with a null name only queries a category's current value.
    static std::string category(int which) { return std::setlocale(which, nullptr); }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

}

TEST_F(ProcessLocale, LcAllStillHoldsOverTheCategoriesSetBesideIt)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LC_NUMERIC", "ru_RU.UTF-8", 1);
    setenv("LC_MONETARY", "ru_RU.UTF-8", 1);
    setenv("LC_COLLATE", "ru_RU.UTF-8", 1);
    setenv("LANG", "ru_RU.UTF-8", 1);
    start_toolkit();
    // strtod still reads a dot as the decimal point, because LC_NUMERIC stayed C.UTF-8.
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_EQ(category(LC_NUMERIC), "C.UTF-8");
    EXPECT_EQ(category(LC_MONETARY), "C.UTF-8");
    EXPECT_EQ(category(LC_COLLATE), "C.UTF-8");
    EXPECT_EQ(category(LC_CTYPE), "C.UTF-8");
    EXPECT_EQ(category(LC_TIME), "ru_RU.UTF-8");
    EXPECT_EQ(category(LC_MESSAGES), "ru_RU.UTF-8");
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(std::getenv("LANGUAGE"), "ru");
}

TEST_F(ProcessLocale, WithoutLcAllEveryCategoryStaysAsTheUserSetIt)
{
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_NUMERIC", "ru_RU.UTF-8", 1);
    // Even though the user sets LC_TIME to C.UTF-8, it ends up Russian.
    setenv("LC_TIME", "C.UTF-8", 1);
    start_toolkit();
    EXPECT_EQ(category(LC_NUMERIC), "ru_RU.UTF-8");
    EXPECT_EQ(category(LC_CTYPE), "C.UTF-8");
    EXPECT_EQ(category(LC_TIME), "ru_RU.UTF-8");
    EXPECT_EQ(category(LC_MESSAGES), "ru_RU.UTF-8");
}
