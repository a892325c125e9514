/*
 * Checks CrashCounter, which answers each recorded crash with Reload until the third crash within
 * a minute and with ShowMessage from then on. Also checks the text and link of the crash page.
 * Crash times are given as offsets in seconds from a fixed start point.
 */
#include "shell/crash_watch.h"

#include <gtest/gtest.h>

#include <vector>

using norvane::shell::crash_message_page;
using norvane::shell::CrashCounter;
using norvane::shell::CrashResponse;
using namespace std::chrono_literals;

namespace {

struct CrashCase {
    char const* name;
    std::vector<int> seconds; // when each crash happens
    std::vector<CrashResponse> expected;
};

class CrashCounterCases : public testing::TestWithParam<CrashCase> { };

TEST_P(CrashCounterCases, ReloadsUntilTooManyCrashesFallWithinAMinute)
{
    CrashCounter counter;
    // The start is 1000 s past the clock's epoch rather than at it, which keeps every crash time
    // clear of the clock's zero.
    auto start = CrashCounter::Clock::time_point {} + 1000s;
    std::vector<CrashResponse> answers;
    for (int at : GetParam().seconds)
        answers.push_back(counter.record(start + std::chrono::seconds(at)));
    EXPECT_EQ(answers, GetParam().expected) << GetParam().name;
}

constexpr auto R = CrashResponse::Reload;
constexpr auto M = CrashResponse::ShowMessage;

// Crashes at 0, 10 and 20 give the message on the third. At 0, 30 and 60 the first crash has just
// left the minute, so only two count and the third reloads. After a quiet stretch, as at 200 and
// 201, counting starts again.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashCounterCases,
    testing::Values(CrashCase { "one crash", { 0 }, { R } },
        CrashCase { "three in a minute", { 0, 10, 20 }, { R, R, M } },
        CrashCase { "a fourth one keeps the message", { 0, 1, 2, 3 }, { R, R, M, M } },
        CrashCase { "spread over minutes", { 0, 40, 80, 120, 160 }, { R, R, R, R, R } },
        CrashCase { "the oldest leaves the window exactly after a minute", { 0, 30, 60 }, { R, R, R } },
        CrashCase { "a quiet minute starts afresh", { 0, 1, 2, 200, 201 }, { R, R, M, R, R } }));

TEST(CrashMessagePage, IsRussianAndLinksBackToTheStartPage)
{
    // The address passed in must appear word for word as the link's target.
    std::string page = crash_message_page("norvane://localhost/index.html");
    EXPECT_NE(page.find("<html lang=\"ru\">"), std::string::npos);
    EXPECT_NE(page.find("Окно перестало отвечать"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"norvane://localhost/index.html\">Загрузить снова</a>"), std::string::npos);
}

}
