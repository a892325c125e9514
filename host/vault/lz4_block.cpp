#include "vault/lz4_block.h"

#include <lz4.h>

namespace norvane::vault {

namespace {

Error unexpected_end() { return Error { "decode", "unexpected end" }; }
Error output_limit() { return Error { "decode", "output limit exceeded" }; }

// The 4-bit length of a token, extended by bytes of 255 and a final byte below 255.
bool read_length(std::span<std::uint8_t const> input, std::size_t& position, std::size_t& length)
{
    if (length != 15)
        return true;
    while (true) {
        if (position >= input.size())
            return false;
        std::uint8_t const byte = input[position++];
        length += byte;
        if (byte != 255)
            return true;
    }
}

}

Result<PlainBytes> lz4_compress_block(std::span<std::uint8_t const> input)
{
    if (input.size() > LZ4_MAX_INPUT_SIZE)
        return Error { "encode", "the vault state is too large to compress" };
    PlainBytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(input.size()))));
    int const written = LZ4_compress_default(reinterpret_cast<char const*>(input.data()),
        reinterpret_cast<char*>(out.data()), static_cast<int>(input.size()), static_cast<int>(out.size()));
    if (written <= 0)
        return Error { "encode", "the vault state could not be compressed" };
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Our own decoder rather than LZ4_decompress_safe: the block carries no size, so liblz4 would need
// guessed output sizes and could not tell a short buffer from a damaged block.
Result<PlainBytes> lz4_decompress_block(std::span<std::uint8_t const> input, std::size_t max_output)
{
    PlainBytes out;
    out.reserve(4096);
    std::size_t position = 0;
    while (true) {
        if (position >= input.size())
            return unexpected_end();
        std::uint8_t const token = input[position++];

        std::size_t literals = token >> 4;
        if (!read_length(input, position, literals) || literals > input.size() - position)
            return unexpected_end();
        if (literals > max_output - out.size())
            return output_limit();
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(position),
            input.begin() + static_cast<std::ptrdiff_t>(position + literals));
        position += literals;
        // The last sequence is literals only and ends the block.
        if (position == input.size())
            return out;

        if (input.size() - position < 2)
            return unexpected_end();
        std::size_t const offset = input[position] | (static_cast<std::size_t>(input[position + 1]) << 8);
        position += 2;
        if (offset == 0 || offset > out.size())
            return Error { "decode", "Invalid Duplicate" };

        std::size_t match = token & 0x0f;
        if (!read_length(input, position, match))
            return unexpected_end();
        match += 4;
        if (match > max_output - out.size())
            return output_limit();
        // Byte by byte: the source may overlap what is being written (offset < length repeats).
        std::size_t from = out.size() - offset;
        for (std::size_t i = 0; i < match; ++i) {
            std::uint8_t const byte = out[from + i];
            out.push_back(byte);
        }
    }
}

}
