#pragma once

#include "common/result.h"
#include "vault/secret_bytes.h"

#include <cstdint>
#include <span>

namespace norvane::vault {

// One LZ4 block: no frame, no size field.
Result<PlainBytes> lz4_compress_block(std::span<std::uint8_t const> input);

// Failures have the code "decode": "unexpected end" when a token, length, literal run or offset runs
// past the input, "Invalid Duplicate" for a match offset of 0 or beyond the bytes produced so far.
Result<PlainBytes> lz4_decompress_block(std::span<std::uint8_t const> input);

}
