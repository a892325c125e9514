/*
 * Byte-level text helpers: a UTF-8 decoder that puts U+FFFD in place of bad sequences, a validity
 * check built on that decoder, and percent-decoding.
 */
#include "text.h"

#include <cstring>

namespace norvane::assets {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::string utf8_lossy(std::span<uint8_t const> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t c = bytes[i];
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // The allowed range of the first continuation byte depends on the lead byte, so overlongs
        // (E0, F0), surrogates (ED) and code points past U+10FFFF (F4) fail. Lead bytes 80–C1 and
        // F5–FF are bad on their own.
        size_t need;
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            out += REPLACEMENT;
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (size_t k = 0; k < need; ++k, ++j) {
            if (j >= bytes.size() || bytes[j] < (k == 0 ? lo : 0x80) || bytes[j] > (k == 0 ? hi : 0xBF))
                break;
        }
        if (j - i == need + 1) {
            out.append(reinterpret_cast<char const*>(bytes.data() + i), need + 1);
        } else {
            out += REPLACEMENT; // the maximal valid prefix counts as one error
        }
        // Resuming at j re-reads the byte that broke the sequence, so E2 82 41 gives U+FFFD then
        // "A".
        i = j;
    }
    return out;
}

bool is_valid_utf8(std::span<uint8_t const> bytes)
{
    size_t i = 0;
    // Plain ASCII runs dominate pages; check them eight bytes at a time.
    while (i < bytes.size()) {
        if (i + 8 <= bytes.size()) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // The word is ASCII when no byte has its top bit set; memcpy allows an unaligned read.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        size_t start = i;
        // A non-ASCII run ends at the next ASCII byte. Continuation bytes are all 0x80 or above,
        // so any valid sequence lies wholly inside the run, and the run is valid exactly when
        // decoding leaves it unchanged.
        while (i < bytes.size() && bytes[i] >= 0x80)
            ++i;
        auto run = bytes.subspan(start, i - start);
        std::string checked = utf8_lossy(run);
        if (checked.size() != run.size() || std::memcmp(checked.data(), run.data(), run.size()) != 0)
            return false;
    }
    return true;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // i + 2 < size requires both hex digits to exist, so a trailing "%4" passes through.
        // Decoded bytes are not rescanned, so "%2541" gives "%41" and "%%41" gives "%A".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}
