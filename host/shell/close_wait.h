#pragma once

#include <chrono>
#include <optional>

namespace norvane::shell {

// What the page reports of its write to the backend through the root's "data-write-in-flight" mark.
enum class PageWrite {
    None,
    // A request is on its way, or its answer is settling.
    Sending,
    // The answer arrived and the page is recording it ("recording"): closing now would lose it.
    Recording,
};

// An ordinary close waits this long for the write in flight...
inline constexpr std::chrono::milliseconds CLOSE_WAIT_FOR_ANSWER { 5000 };
// ...and, while the page records an answer it holds, up to this long after the close.
inline constexpr std::chrono::milliseconds CLOSE_WAIT_FOR_RECORD { 30000 };

// Whether a close asked `since_close` ago still waits while the page's write is `state`.
bool close_keeps_waiting(PageWrite state, std::chrono::milliseconds since_close);

// Whether the page's mark went from "recording" back to a plain one: the answer in hand is recorded,
// and a closing window's page starts no further write, so nothing is left to wait for.
bool answer_recorded(PageWrite before, PageWrite now);

// When, counted from the close, to judge the wait again on the clock alone; none once both bounds are past.
std::optional<std::chrono::milliseconds> next_close_check(std::chrono::milliseconds since_close);

}
