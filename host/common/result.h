#pragma once

#include <string>
#include <utility>
#include <variant>

namespace norvane {

// A failure as a value: a short machine code for tests and the text that reaches the user or the log.
struct Error {
    std::string code;
    std::string message;
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_value(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_value); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(m_value); }
    T const& value() const& { return std::get<T>(m_value); }
    T&& value() && { return std::get<T>(std::move(m_value)); }
    Error const& error() const { return std::get<Error>(m_value); }

private:
    std::variant<T, Error> m_value;
};

// For operations that produce nothing but can fail.
struct Unit { };
using Status = Result<Unit>;
inline Status success() { return Unit {}; }

}
