#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace norvane::shell {

// Z85 text of bytes whose count is a multiple of four; std::nullopt otherwise.
std::optional<std::string> z85_encode(std::span<uint8_t const> bytes);

// 16 bytes from the operating system's random source, as 20 Z85 characters.
std::string generate_invoke_key();

}
