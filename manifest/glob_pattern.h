#pragma once

#include <string>
#include <string_view>

namespace norvane::manifest {

// A window-label pattern: "*" matches any run of characters, "?" any one; everything else literally.
class GlobPattern {
public:
    explicit GlobPattern(std::string pattern)
        : m_pattern(std::move(pattern))
    {
    }

    std::string const& text() const { return m_pattern; }
    bool matches(std::string_view subject) const;

private:
    std::string m_pattern;
};

}
