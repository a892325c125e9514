#pragma once

#include "common/result.h"
#include "vault/secret_bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace norvane::vault {

// One LZ4 block: no frame, no size field.
Result<PlainBytes> lz4_compress_block(std::span<std::uint8_t const> input);

// Far above any state the vault writes (a few small records), low enough that a crafted block of a
// few kilobytes cannot make the decoder allocate gigabytes.
inline constexpr std::size_t LZ4_OUTPUT_LIMIT = 16 * 1024 * 1024;

// Failures have the code "decode": "unexpected end" when a token, length, literal run or offset runs
// past the input, "Invalid Duplicate" for a match offset of 0 or beyond the bytes produced so far,
// "output limit exceeded" when the block would decode to more than max_output bytes.
Result<PlainBytes> lz4_decompress_block(std::span<std::uint8_t const> input, std::size_t max_output = LZ4_OUTPUT_LIMIT);

}
