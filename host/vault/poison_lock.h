#pragma once

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace norvane::vault {

// A value behind a reader-writer lock that refuses further use once an operation holding the lock
// for writing ended in an exception: the value may be half-changed, so nobody should see it again.
template<typename T>
class PoisonLock {
public:
    template<typename... Args>
    explicit PoisonLock(Args&&... args)
        : m_value(std::forward<Args>(args)...)
    {
    }

    // std::nullopt when the lock is poisoned.
    template<typename F>
    auto write(F&& operation) -> std::optional<std::invoke_result_t<F, T&>>
    {
        std::unique_lock lock(m_mutex);
        if (m_poisoned)
            return std::nullopt;
        try {
            return std::forward<F>(operation)(m_value);
        } catch (...) {
            m_poisoned = true;
            throw;
        }
    }

    template<typename F>
    auto read(F&& operation) const -> std::optional<std::invoke_result_t<F, T const&>>
    {
        std::shared_lock lock(m_mutex);
        if (m_poisoned)
            return std::nullopt;
        return std::forward<F>(operation)(m_value);
    }

private:
    mutable std::shared_mutex m_mutex;
    bool m_poisoned = false; // written only under the exclusive lock
    T m_value;
};

}
