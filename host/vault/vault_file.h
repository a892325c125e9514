#pragma once

#include "common/result.h"
#include "vault/crypto.h"
#include "vault/state.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace norvane::vault {

inline constexpr std::string_view VAULT_MAGIC = "PARTI";
inline constexpr std::uint16_t VAULT_VERSION = 3;
inline constexpr int WRITE_WORK_FACTOR = 19;
inline constexpr int MAX_READ_WORK_FACTOR = 23;
// Magic, version, the 150-byte header of a two-digit work factor and the payload nonce.
inline constexpr std::size_t MIN_VAULT_FILE_SIZE = 173;
// The vault holds a session token and a user record, well under a kilobyte: 1 MiB is a wide margin
// that still keeps a hostile file from being read into memory.
inline constexpr std::size_t MAX_VAULT_FILE_SIZE = 1024 * 1024;

// "PARTI", version 3 little-endian, then the age encryption of the LZ4-compressed state. A state
// that the reader's limits would refuse is not written ("too_large").
Result<std::vector<std::uint8_t>> encode_vault_file(std::span<std::uint8_t const> key, SnapshotState const& state,
    int work_factor = WRITE_WORK_FACTOR, ScryptFn scrypt = scrypt_sodium);

// Codes: "invalid_file", "version", "decrypt", "decode".
Result<SnapshotState> decode_vault_file(std::span<std::uint8_t const> key, std::span<std::uint8_t const> file,
    int max_work_factor = MAX_READ_WORK_FACTOR, ScryptFn scrypt = scrypt_sodium);

// The whole file, which must be a regular file of at most max_size bytes. Codes: "not_found", "io"
// with the system's description, "not_regular" (devices, FIFOs, folders: refused without reading,
// so none of them can block or stream), "too_large".
Result<std::vector<std::uint8_t>> read_whole_file(std::filesystem::path const& path,
    std::size_t max_size = MAX_VAULT_FILE_SIZE);

// Writes a sibling temporary file, flushes it to the disk and renames it over the target; on any
// failure the target is untouched and the temporary file removed. Code "io".
Status write_file_atomically(std::filesystem::path const& path, std::span<std::uint8_t const> bytes);

}
