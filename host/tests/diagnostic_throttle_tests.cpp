/*
 * Shows DiagnosticThrottle's rule with a 10 s interval: the first line passes, repeats within the
 * interval are dropped and counted, and the next line let through carries that count.
 */
#include "bridge/diagnostic_throttle.h"

#include <gtest/gtest.h>

using norvane::bridge::DiagnosticThrottle;
using namespace std::chrono_literals;

TEST(DiagnosticThrottle, OneLinePerIntervalThenACountOfTheRest)
{
    DiagnosticThrottle throttle(10s);
    DiagnosticThrottle::Clock::time_point const start {};
    EXPECT_EQ(throttle.admit("dropped", start), "dropped");
    int passed = 0;
    for (int i = 1; i <= 100000; ++i)
        passed += throttle.admit("dropped", start + std::chrono::microseconds(i)).has_value();
    EXPECT_EQ(passed, 0);
    // At 10 s the line passes with the 100000 dropped repeats. At 19 s, under 10 s after that, it
    // is dropped. At 30 s it passes with a count of 1. At 41 s nothing was dropped, so it passes
    // bare.
    EXPECT_EQ(throttle.admit("dropped", start + 10s), "dropped (100000 more since the last such line)");
    EXPECT_FALSE(throttle.admit("dropped", start + 19s));
    EXPECT_EQ(throttle.admit("dropped", start + 30s), "dropped (1 more since the last such line)");
    EXPECT_EQ(throttle.admit("dropped", start + 41s), "dropped");
}
