#pragma once

#include "vault/crypto.h"
#include "vault/password_hash.h"
#include "vault/secret_bytes.h"
#include "vault/vault.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::vault::testing {

// A cheap stand-in for Argon2id: SHA-256 of the password, so different passwords give different keys.
Result<SecretBytes> fast_hash(std::string_view password);

// A cheap stand-in for scrypt that still depends on passphrase, salt and work factor; counts calls.
extern std::atomic<int> fake_scrypt_calls;
bool fake_scrypt(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> salt, int log_n,
    std::span<std::uint8_t, 32> out);

// Real scrypt at a work factor that costs a millisecond.
inline constexpr int TEST_WORK_FACTOR = 10;
inline VaultOptions fast_options() { return VaultOptions { TEST_WORK_FACTOR, scrypt_sodium }; }

std::vector<std::uint8_t> bytes_of(std::string_view text);
std::vector<std::uint8_t> from_hex(std::string_view hex);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::filesystem::path const& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> read_file(std::string const& path);
void write_file(std::string const& path, std::span<std::uint8_t const> bytes);

}
