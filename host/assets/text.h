#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvane::assets {

// Reads bytes as UTF-8, replacing each invalid sequence with U+FFFD (maximal subparts).
std::string utf8_lossy(std::span<uint8_t const> bytes);
inline std::string utf8_lossy(std::string_view text)
{
    return utf8_lossy(std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size()));
}

bool is_valid_utf8(std::span<uint8_t const> bytes);

// "%" and two hex digits become that byte; any other "%" passes through unchanged.
std::string percent_decode(std::string_view text);

}
