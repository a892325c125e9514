#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace norvane::bridge {

// Lets through at most one diagnostic line per interval; the next line that passes says how many
// were held back, so a page posting in a loop cannot flood standard error.
class DiagnosticThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit DiagnosticThrottle(Clock::duration interval)
        : m_interval(interval)
    {
    }

    // The line to write now, or nothing.
    std::optional<std::string> admit(std::string line, Clock::time_point now);

private:
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_last;
    std::size_t m_held_back = 0;
};

}
