#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvane::assets {

// The type the body's leading bytes announce, from a catalogue of file signatures.
std::optional<std::string_view> sniff_content_type(std::span<uint8_t const> body);

// The served type: ".svg" paths by extension; else the sniffed type unless none or "text/plain";
// else by the text after the last "." of the path.
std::string_view content_type_for(std::span<uint8_t const> body, std::string_view path);

}
