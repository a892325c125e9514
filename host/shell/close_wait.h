#pragma once

#include <chrono>
#include <optional>

namespace norvane::shell {

// What the page reports of its writes through the root's "data-write-in-flight" mark.
enum class PageWrite {
    None,
    // A request is on its way, or its answer is settling.
    Sending,
    // The answer arrived and the page is recording it ("recording"): closing now would lose it.
    Recording,
    // The session is being written to the vault file ("saving"): closing now would ask for the
    // sign-in at the next start.
    Saving,
};

// An ordinary close waits this long for the write in flight...
inline constexpr std::chrono::milliseconds CLOSE_WAIT_FOR_ANSWER { 5000 };
// ...and, while the page records an answer it holds or saves the vault (a save derives the file's
// key: one to three seconds, longer beside a first download), up to this long after the close.
inline constexpr std::chrono::milliseconds CLOSE_WAIT_FOR_RECORD { 30000 };

// Whether a close asked `since_close` ago still waits while the page's write is `state`.
bool close_keeps_waiting(PageWrite state, std::chrono::milliseconds since_close);

// Whether the page's mark went from "recording" back to a plain one: the answer in hand is recorded,
// and a closing window's page starts no further write, so nothing is left to wait for.
bool answer_recorded(PageWrite before, PageWrite now);

// When, counted from the close, to judge the wait again on the clock alone; none once both bounds are past.
std::optional<std::chrono::milliseconds> next_close_check(std::chrono::milliseconds since_close);

}
