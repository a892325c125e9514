/*
 * Decides, from the page's reported write state and the time since a close, whether the close
 * keeps waiting, and when to look at the clock again.
 */
#include "close_wait.h"

namespace norvane::shell {

bool close_keeps_waiting(PageWrite state, std::chrono::milliseconds since_close)
{
    switch (state) {
    case PageWrite::None:
        return false;
    case PageWrite::Sending:
        return since_close < CLOSE_WAIT_FOR_ANSWER;
    case PageWrite::Recording:
    case PageWrite::Saving:
        return since_close < CLOSE_WAIT_FOR_RECORD;
    }
    return false;
}

bool answer_recorded(PageWrite before, PageWrite now)
{
    return before == PageWrite::Recording && now == PageWrite::Sending;
}

// At 2 s after the close the next check is at 5 s, at 7 s it is at 30 s, and from 30 s on there is
// none.
std::optional<std::chrono::milliseconds> next_close_check(std::chrono::milliseconds since_close)
{
    if (since_close < CLOSE_WAIT_FOR_ANSWER)
        return CLOSE_WAIT_FOR_ANSWER;
    if (since_close < CLOSE_WAIT_FOR_RECORD)
        return CLOSE_WAIT_FOR_RECORD;
    return std::nullopt;
}

}
