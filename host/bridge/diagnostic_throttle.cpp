/*
 * Rate-limits diagnostic lines, timed from the last line that was let through.
 */
#include "diagnostic_throttle.h"

namespace norvane::bridge {

std::optional<std::string> DiagnosticThrottle::admit(std::string line, Clock::time_point now)
{
    // The first line always passes. With a one-second interval, lines at 0, 0.3, 0.6 and 1.2 s let
    // through the first and the last, and the last is tagged "(2 more ...)".
    if (m_last && now - *m_last < m_interval) {
        ++m_held_back;
        return std::nullopt;
    }
    m_last = now;
    if (m_held_back > 0) {
        line += " (" + std::to_string(m_held_back) + " more since the last such line)";
        m_held_back = 0;
    }
    return line;
}

}
