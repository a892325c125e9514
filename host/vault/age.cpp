/*
 * Reads and writes age v1 files locked by one passphrase. A scrypt-derived key wraps a random
 * 16-byte file key, an HMAC keyed from the file key covers the text header, and the payload is
 * ChaCha20-Poly1305 in AGE_CHUNK_SIZE chunks under a key taken by HKDF from the file key and a
 * random 16-byte nonce. age_encrypt builds the header as text, MACs it up to "---", then appends
 * the nonce and the chunks. age_decrypt reverses this: parse_header records where the MAC input
 * and the header end, then the stanza is checked, the file key unwrapped and the MAC verified
 * before any chunk is decrypted.
 */
#include "vault/age.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace norvane::vault {

namespace {

// Must be the exact first line of the file.
constexpr std::string_view VERSION_LINE = "age-encryption.org/v1";
// Prepended to the stanza's salt to form the salt that scrypt actually gets.
constexpr std::string_view SCRYPT_LABEL = "age-encryption.org/v1/scrypt";
constexpr std::size_t FILE_KEY_SIZE = 16;
constexpr std::size_t SALT_SIZE = 16;
constexpr std::size_t NONCE_SIZE = 16;
// The 16-byte Poly1305 tag added to every sealed block: the wrapped file key and each payload
// chunk.
constexpr std::size_t TAG_SIZE = crypto_aead_chacha20poly1305_ietf_ABYTES;
// Stanza body lines are wrapped at this many base64 characters.
constexpr std::size_t COLUMNS = 64;

// Every decrypt failure, parse failures included, carries the code "decrypt" and an "age: "
// prefix.
Error failure(std::string reason) { return Error { "decrypt", "age: " + std::move(reason) }; }

// The encoded length from libsodium counts the terminating NUL: 16 bytes give 22 characters plus
// NUL, so a 23-byte string that is then trimmed.
std::string base64(std::span<std::uint8_t const> bytes)
{
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    text.pop_back(); // the terminating NUL
    return text;
}

// The standard alphabet without '=', so padded input is refused before libsodium sees it.
bool is_base64_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Canonical unpadded base64 only: libsodium refuses padding and stray low bits, but takes some bytes
// above 0x7F for letters of the alphabet, so the alphabet is checked first.
std::optional<std::vector<std::uint8_t>> unbase64(std::string_view text)
{
    if (!std::all_of(text.begin(), text.end(), is_base64_character))
        return std::nullopt;
    // Upper bound on the decoded size: 22 characters leave room for 17 bytes and decode to 16.
    std::vector<std::uint8_t> bytes(text.size() * 3 / 4 + 1);
    std::size_t length = 0;
    char const* end = nullptr;
    // Requiring end at the end of the text refuses input that libsodium stopped decoding part way
    // through.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
            sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// Label then salt: 28 label bytes plus a 16-byte salt make 44 bytes.
std::vector<std::uint8_t> scrypt_salt(std::span<std::uint8_t const> salt)
{
    std::vector<std::uint8_t> full(SCRYPT_LABEL.size() + salt.size());
    std::memcpy(full.data(), SCRYPT_LABEL.data(), SCRYPT_LABEL.size());
    std::memcpy(full.data() + SCRYPT_LABEL.size(), salt.data(), salt.size());
    return full;
}

// Builds the 12-byte chunk nonce: the counter big-endian in bytes 3 to 10, bytes 0 to 2 zero, byte
// 11 set to 1 only for the final chunk. Counter 0x0102 on the final chunk gives nonce[9] = 0x01,
// nonce[10] = 0x02, nonce[11] = 1.
void chunk_nonce(std::uint64_t counter, bool last, std::span<std::uint8_t, 12> nonce)
{
    std::fill(nonce.begin(), nonce.end(), 0);
    for (int i = 10; i >= 3 && counter != 0; --i, counter >>= 8)
        nonce[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(counter & 0xff);
    nonce[11] = last ? 1 : 0;
}

// args are views into the file bytes passed to parse_header, so they are valid only while that
// buffer lives; body is already decoded.
struct Stanza {
    std::vector<std::string_view> args;
    std::vector<std::uint8_t> body;
};

// mac_input_length stops right after "---", before the space and the MAC; length is the offset
// where the payload nonce starts.
struct Header {
    std::vector<Stanza> stanzas;
    std::size_t mac_input_length = 0; // everything up to and including "---"
    std::vector<std::uint8_t> mac;
    std::size_t length = 0; // including the final line feed
};

// Splits on '\n' only; text after the last line feed is never returned, so a header missing its
// final line feed reads as truncated.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : m_text(text)
    {
    }
    std::optional<std::string_view> next()
    {
        auto const end = m_text.find('\n', m_position);
        if (end == std::string_view::npos)
            return std::nullopt;
        auto line = m_text.substr(m_position, end - m_position);
        m_position = end + 1;
        return line;
    }
    // Offset of the next unread line, which parse_header uses to record where lines start and
    // where the header ends.
    std::size_t position() const { return m_position; }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

bool is_argument(std::string_view arg)
{
    // Non-empty and printable ASCII with no space.
    return !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= 0x21 && c <= 0x7e; });
}

// Splits on every single space, so "a  b" yields "a", "" and "b", and the empty piece then fails
// is_argument.
std::vector<std::string_view> split_arguments(std::string_view line)
{
    std::vector<std::string_view> args;
    std::size_t start = 0;
    while (true) {
        auto const space = line.find(' ', start);
        args.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return args;
        start = space + 1;
    }
}

// Reads the version line, then stanzas ("-> " lines each followed by a base64 body) until the "---
// MAC" line, which must decode to 32 bytes.
Result<Header> parse_header(std::span<std::uint8_t const> file)
{
    std::string_view const text(reinterpret_cast<char const*>(file.data()), file.size());
    LineReader lines(text);
    auto const version = lines.next();
    if (!version || *version != VERSION_LINE)
        return failure("not an age v1 file");

    Header header;
    while (true) {
        std::size_t const line_start = lines.position();
        auto const line = lines.next();
        if (!line)
            return failure("the header is truncated");
        if (line->starts_with("---")) {
            if (!line->starts_with("--- "))
                return failure("malformed header MAC line");
            auto mac = unbase64(line->substr(4));
            if (!mac || mac->size() != 32)
                return failure("malformed header MAC");
            header.mac = std::move(*mac);
            // Three more bytes cover the "---" itself, matching the text age_encrypt MACs before
            // appending the space and MAC.
            header.mac_input_length = line_start + 3;
            // Already past the MAC line's line feed, so this is where the nonce begins.
            header.length = lines.position();
            return header;
        }
        if (!line->starts_with("-> "))
            return failure("malformed header line");
        Stanza stanza;
        stanza.args = split_arguments(line->substr(3));
        if (!std::all_of(stanza.args.begin(), stanza.args.end(), is_argument))
            return failure("malformed stanza arguments");
        // Body lines are full 64-column lines until a shorter (possibly empty) final one.
        std::string body_text;
        // A body that fills whole lines ends with an empty line: 48 bytes encode to exactly 64
        // characters, so an empty line must follow; 32 bytes give 43 characters on one line.
        while (true) {
            auto const body_line = lines.next();
            if (!body_line)
                return failure("the header is truncated");
            if (body_line->size() > COLUMNS)
                return failure("stanza body line too long");
            body_text.append(*body_line);
            if (body_line->size() < COLUMNS)
                break;
        }
        auto body = unbase64(body_text);
        if (!body)
            return failure("malformed stanza body");
        stanza.body = std::move(*body);
        header.stanzas.push_back(std::move(stanza));
    }
}

// Accepts one or two decimal digits with no leading zero, so 1 to 99; "05" and "018" are refused.
// from_chars cannot fail once these checks pass.
std::optional<int> parse_work_factor(std::string_view text)
{
    if (text.empty() || text.size() > 2 || text[0] == '0' || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}

// Produces a file that age_decrypt reads back: header with one scrypt stanza, header MAC, payload
// nonce, then the sealed chunks.
Result<std::vector<std::uint8_t>> age_encrypt(std::span<std::uint8_t const> passphrase,
    std::span<std::uint8_t const> plaintext, int work_factor, ScryptFn scrypt)
{
    if (!sodium_ready())
        return Error { "encrypt", "libsodium could not be initialised" };
    // The same range scrypt_sodium accepts, and low enough that parse_work_factor can read the
    // result back.
    if (work_factor < 1 || work_factor > 62)
        return Error { "encrypt", "age: invalid scrypt work factor" };

    WipedArray<FILE_KEY_SIZE> file_key;
    random_bytes(file_key.bytes);
    std::array<std::uint8_t, SALT_SIZE> salt {};
    random_bytes(salt);

    WipedArray<32> wrap_key;
    if (!scrypt(passphrase, scrypt_salt(salt), work_factor, wrap_key.bytes))
        return Error { "encrypt", "age: the scrypt derivation failed" };
    std::array<std::uint8_t, FILE_KEY_SIZE + TAG_SIZE> body {};
    std::array<std::uint8_t, 12> const zero_nonce {};
    // The wrap key comes from a fresh random salt on each call, so the fixed all-zero nonce seals
    // only this one file key under it. 16 key bytes plus the tag make a 32-byte body, 43 base64
    // characters.
    crypto_aead_chacha20poly1305_ietf_encrypt(body.data(), nullptr, file_key.data(), file_key.size(), nullptr, 0,
        nullptr, zero_nonce.data(), wrap_key.data());

    std::string header(VERSION_LINE);
    header.append("\n-> scrypt ").append(base64(salt)).append(" ").append(std::to_string(work_factor)).append("\n");
    std::string const body_text = base64(body);
    // Using <= adds the empty closing line when the body fills whole 64-column lines, as
    // parse_header expects.
    for (std::size_t i = 0; i <= body_text.size(); i += COLUMNS)
        header.append(body_text, i, COLUMNS).append("\n");
    // The header is MACed up to and including "---"; the space and MAC are appended only after the
    // MAC is computed.
    header.append("---");

    WipedArray<32> mac_key;
    hkdf_sha256(file_key.bytes, {}, "header", mac_key.bytes);
    std::array<std::uint8_t, 32> mac {};
    hmac_sha256(mac_key.bytes, as_bytes(header), mac);
    header.append(" ").append(base64(mac)).append("\n");

    std::array<std::uint8_t, NONCE_SIZE> nonce {};
    random_bytes(nonce);
    WipedArray<32> payload_key;
    hkdf_sha256(file_key.bytes, nonce, "payload", payload_key.bytes);

    // An empty plaintext still gets one chunk holding only a tag. 65536 bytes make one chunk and
    // 65537 make two, so a plaintext filling whole chunks never ends in an empty chunk.
    std::size_t const chunks = plaintext.empty() ? 1 : (plaintext.size() + AGE_CHUNK_SIZE - 1) / AGE_CHUNK_SIZE;
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    std::size_t offset = out.size();
    // Room for header, nonce, all plaintext and one tag per chunk, so the loop writes in place.
    out.resize(out.size() + plaintext.size() + chunks * TAG_SIZE);
    for (std::size_t i = 0; i < chunks; ++i) {
        std::size_t const start = i * AGE_CHUNK_SIZE;
        std::size_t const length = std::min(AGE_CHUNK_SIZE, plaintext.size() - start);
        std::array<std::uint8_t, 12> chunk_iv {};
        chunk_nonce(i, i + 1 == chunks, chunk_iv);
        unsigned long long written = 0;
        crypto_aead_chacha20poly1305_ietf_encrypt(out.data() + offset, &written, plaintext.data() + start, length,
            nullptr, 0, nullptr, chunk_iv.data(), payload_key.data());
        offset += static_cast<std::size_t>(written);
    }
    return out;
}

// Every check that needs no key runs first; the payload is only touched after the header MAC
// matches.
Result<PlainBytes> age_decrypt(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> file,
    int max_work_factor, ScryptFn scrypt)
{
    if (!sodium_ready())
        return failure("libsodium could not be initialised");
    auto parsed = parse_header(file);
    if (!parsed)
        return parsed.error();
    Header const& header = parsed.value();

    if (header.stanzas.size() != 1 || header.stanzas[0].args.empty() || header.stanzas[0].args[0] != "scrypt")
        return failure("the file must have exactly one scrypt recipient");
    Stanza const& stanza = header.stanzas[0];
    if (stanza.args.size() != 3)
        return failure("malformed scrypt stanza");
    auto const salt = unbase64(stanza.args[1]);
    if (!salt || salt->size() != SALT_SIZE)
        return failure("malformed scrypt salt");
    auto const work_factor = parse_work_factor(stanza.args[2]);
    if (!work_factor)
        return failure("malformed scrypt work factor");
    // Checked before scrypt runs, so an oversized factor is refused without spending the
    // derivation's time and memory.
    if (*work_factor > max_work_factor)
        return failure("scrypt work factor " + std::to_string(*work_factor) + " is above the limit of "
            + std::to_string(max_work_factor));
    if (stanza.body.size() != FILE_KEY_SIZE + TAG_SIZE)
        return failure("malformed scrypt stanza body");

    WipedArray<32> wrap_key;
    if (!scrypt(passphrase, scrypt_salt(*salt), *work_factor, wrap_key.bytes))
        return failure("the scrypt derivation failed");
    WipedArray<FILE_KEY_SIZE> file_key;
    std::array<std::uint8_t, 12> const zero_nonce {};
    // A bad tag here is reported as a wrong passphrase, because the wrap key is the only input
    // that came from the caller.
    if (crypto_aead_chacha20poly1305_ietf_decrypt(file_key.data(), nullptr, nullptr, stanza.body.data(),
            stanza.body.size(), nullptr, 0, zero_nonce.data(), wrap_key.data())
        != 0)
        return failure("wrong passphrase");

    WipedArray<32> mac_key;
    hkdf_sha256(file_key.bytes, {}, "header", mac_key.bytes);
    std::array<std::uint8_t, 32> mac {};
    hmac_sha256(mac_key.bytes, file.first(header.mac_input_length), mac);
    // crypto_verify_32 compares in constant time.
    if (crypto_verify_32(mac.data(), header.mac.data()) != 0)
        return failure("the header MAC does not match");

    auto const rest = file.subspan(header.length);
    if (rest.size() < NONCE_SIZE)
        return failure("the payload nonce is missing");
    WipedArray<32> payload_key;
    hkdf_sha256(file_key.bytes, rest.first(NONCE_SIZE), "payload", payload_key.bytes);

    auto payload = rest.subspan(NONCE_SIZE);
    PlainBytes plaintext;
    plaintext.reserve(payload.size());
    for (std::uint64_t counter = 0;; ++counter) {
        // Takes a full chunk (65536 + 16 bytes) or whatever remains. A payload of 65552 + 20 bytes
        // decrypts as one full chunk, then a final 20-byte chunk holding 4 plaintext bytes.
        std::size_t const length = std::min(payload.size(), AGE_CHUNK_SIZE + TAG_SIZE);
        if (length < TAG_SIZE)
            return failure("the payload is truncated");
        // A chunk is final exactly when it uses up the payload; a non-final chunk always leaves
        // bytes behind, so the loop cannot run past the end.
        bool const last = length == payload.size();
        // Only a file with no plaintext may end in an empty chunk.
        if (last && length == TAG_SIZE && counter != 0)
            return failure("the payload ends with an empty chunk");
        std::array<std::uint8_t, 12> chunk_iv {};
        chunk_nonce(counter, last, chunk_iv);
        std::size_t const start = plaintext.size();
        // Grows the output first so the chunk decrypts straight into place.
        plaintext.resize(start + length - TAG_SIZE);
        if (crypto_aead_chacha20poly1305_ietf_decrypt(plaintext.data() + start, nullptr, nullptr, payload.data(),
                length, nullptr, 0, chunk_iv.data(), payload_key.data())
            != 0)
            return failure("a payload chunk failed authentication");
        payload = payload.subspan(length);
        if (last)
            return plaintext;
    }
}

}
