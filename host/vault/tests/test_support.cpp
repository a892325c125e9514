/*
 * Helpers for the vault tests: cheap key functions, byte conversions, a temporary directory, and
 * whole-file reads and writes. fake_scrypt computes an HMAC-SHA-256 keyed by the passphrase over
 * the salt plus the work-factor byte, so its output changes with every input. It also counts its
 * calls in fake_scrypt_calls, so a test can check that no derivation ran.
 */
#include "test_support.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace norvane::vault::testing {

// A test resets this to zero before the call it measures.
std::atomic<int> fake_scrypt_calls { 0 };

Result<SecretBytes> fast_hash(std::string_view password)
{
    return SecretBytes::create(32, [&](std::span<std::uint8_t> out) {
        crypto_hash_sha256(out.data(), reinterpret_cast<unsigned char const*>(password.data()), password.size());
        return true;
    });
}

bool fake_scrypt(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> salt, int log_n,
    std::span<std::uint8_t, 32> out)
{
    ++fake_scrypt_calls;
    // The work factor is appended as one byte, so log_n 23 and 24 give different keys; values
    // above 255 wrap.
    std::vector<std::uint8_t> message(salt.begin(), salt.end());
    message.push_back(static_cast<std::uint8_t>(log_n));
    hmac_sha256(passphrase, message, out);
    return true;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return { text.begin(), text.end() }; }

std::vector<std::uint8_t> from_hex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    // Reads pairs of digits, and an odd last digit is dropped; a pair that starts with a non-hex
    // digit makes std::stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-vault-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // Errors are ignored so that the destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::uint8_t> read_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void write_file(std::string const& path, std::span<std::uint8_t const> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}
