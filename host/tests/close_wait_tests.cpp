/*
 * Pins the close-wait rules as tables: how long a closing window keeps waiting in each write
 * state, when it should check again, and which pair of states counts as an answer having been
 * recorded. The limits are 5 s for Sending and 30 s for Recording and Saving, and a window stops
 * waiting exactly at the limit. None never waits.
 */
#include "shell/close_wait.h"

#include <gtest/gtest.h>

using norvane::shell::answer_recorded;
using norvane::shell::close_keeps_waiting;
using norvane::shell::next_close_check;
using norvane::shell::PageWrite;
using namespace std::chrono_literals;

TEST(CloseWait, WaitsFiveSecondsForAnAnswerAndUpToThirtyWhileItIsRecordedOrTheVaultSaved)
{
    struct Case {
        PageWrite state;
        std::chrono::milliseconds since;
        bool waits;
    };
    // Each limit is tested one millisecond below it and exactly at it: 4999 ms still waits and 5 s
    // stops, 29999 ms waits and 30 s stops.
    Case const cases[] = {
        { PageWrite::None, 0ms, false },
        { PageWrite::None, 10s, false },
        { PageWrite::Sending, 0ms, true },
        { PageWrite::Sending, 4999ms, true },
        { PageWrite::Sending, 5s, false },
        { PageWrite::Sending, 12s, false },
        { PageWrite::Recording, 0ms, true },
        { PageWrite::Recording, 5s, true },
        { PageWrite::Recording, 29999ms, true },
        { PageWrite::Recording, 30s, false },
        { PageWrite::Saving, 0ms, true },
        { PageWrite::Saving, 5s, true },
        { PageWrite::Saving, 29999ms, true },
        { PageWrite::Saving, 30s, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(close_keeps_waiting(c.state, c.since), c.waits) << int(c.state) << " at " << c.since.count() << " ms";
}

TEST(CloseWait, JudgesAgainAtEachBoundThenNoMore)
{
    // The next check falls at the first limit after the elapsed time: 5 s before 5 s, then 30 s.
    // From 30 s on there is nothing left to check.
    EXPECT_EQ(next_close_check(0ms), 5s);
    EXPECT_EQ(next_close_check(4999ms), 5s);
    EXPECT_EQ(next_close_check(5s), 30s);
    EXPECT_EQ(next_close_check(29999ms), 30s);
    EXPECT_EQ(next_close_check(30s), std::nullopt);
}

TEST(CloseWait, AnAnswerIsRecordedWhenTheMarkLeavesRecordingButNotYetTheRoot)
{
    // Only the step from Recording to Sending counts: the mark left "recording" while the
    // attribute stayed on the root. A move to None or to Saving does not count, nor does any step
    // that starts from another state.
    EXPECT_TRUE(answer_recorded(PageWrite::Recording, PageWrite::Sending));
    EXPECT_FALSE(answer_recorded(PageWrite::Sending, PageWrite::Recording));
    EXPECT_FALSE(answer_recorded(PageWrite::Sending, PageWrite::Sending));
    EXPECT_FALSE(answer_recorded(PageWrite::None, PageWrite::Sending));
    EXPECT_FALSE(answer_recorded(PageWrite::Recording, PageWrite::None));
    // The vault's save still runs: the close waits for it.
    EXPECT_FALSE(answer_recorded(PageWrite::Recording, PageWrite::Saving));
    EXPECT_FALSE(answer_recorded(PageWrite::Saving, PageWrite::Sending));
}
