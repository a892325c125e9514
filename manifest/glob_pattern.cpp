/*
 * Matches a subject against a GlobPattern, remembering only the most recent star. An empty pattern
 * matches only an empty subject.
 */
#include "glob_pattern.h"

namespace norvane::manifest {

bool GlobPattern::matches(std::string_view subject) const
{
    // Iterative matcher with one backtrack point for the last "*": linear for these short labels.
    size_t p = 0, s = 0;
    size_t star = std::string::npos, star_s = 0;
    while (s < subject.size()) {
        if (p < m_pattern.size() && (m_pattern[p] == '?' || m_pattern[p] == subject[s])) {
            ++p;
            ++s;
        } else if (p < m_pattern.size() && m_pattern[p] == '*') {
            star = p++;
            star_s = s;
        } else if (star != std::string::npos) {
            // After a mismatch, the last star absorbs one more subject character and matching
            // resumes just after the star.
            p = star + 1;
            s = ++star_s;
        } else {
            return false;
        }
    }
    while (p < m_pattern.size() && m_pattern[p] == '*')
        ++p;
    return p == m_pattern.size();
}

}
