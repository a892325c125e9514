#pragma once

#include "common/result.h"
#include "vault/crypto.h"
#include "vault/password_hash.h"
#include "vault/poison_lock.h"
#include "vault/state.h"
#include "vault/vault_file.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvane::vault {

inline constexpr std::string_view NOT_INITIALIZED = "vault is not initialized for this snapshot path";
inline constexpr std::string_view NO_CLIENT_DATA = "error loading client data; no data present";
inline constexpr std::string_view LOCK_FAILED = "acquiring lock failed";

struct VaultOptions {
    // Always the product's factor; tests lower it to keep scrypt cheap.
    int write_work_factor = WRITE_WORK_FACTOR;
    ScryptFn scrypt = scrypt_sodium;
    // The folder every snapshot path must lie in (the application local data folder for pages);
    // none for the command-line tools, which open the file their user names.
    std::optional<std::filesystem::path> confined_to = std::nullopt;
};

// The open vaults of the process, one per snapshot path. Thread-safe. Key derivations (Argon2id
// and scrypt) of all collections run one at a time, so parallel calls cannot multiply their memory.
class VaultCollection {
public:
    explicit VaultCollection(PasswordHashFn hash, VaultOptions options = {});
    ~VaultCollection();
    VaultCollection(VaultCollection const&) = delete;
    VaultCollection& operator=(VaultCollection const&) = delete;

    Status initialize(std::string const& snapshot_path, std::string_view password);
    Status load_client(std::string const& snapshot_path, std::span<std::uint8_t const> client);
    Status create_client(std::string const& snapshot_path, std::span<std::uint8_t const> client);
    Result<std::optional<PlainBytes>> get_store_record(std::string const& snapshot_path,
        std::span<std::uint8_t const> client, std::span<std::uint8_t const> key);
    Status save_store_record(std::string const& snapshot_path, std::span<std::uint8_t const> client,
        std::span<std::uint8_t const> key, std::span<std::uint8_t const> value, std::optional<TimeValue> lifetime);
    Result<std::optional<PlainBytes>> remove_store_record(std::string const& snapshot_path,
        std::span<std::uint8_t const> client, std::span<std::uint8_t const> key);
    Status save(std::string const& snapshot_path);

    struct OpenVault;
    struct LoadedClient;

private:
    Result<std::filesystem::path> file_path(std::string const& snapshot_path) const;
    Result<std::shared_ptr<OpenVault>> find(std::string const& snapshot_path);
    Result<std::shared_ptr<LoadedClient>> find_client(std::string const& snapshot_path, std::span<std::uint8_t const> client);

    PasswordHashFn m_hash;
    VaultOptions m_options;
    PoisonLock<std::map<std::string, std::shared_ptr<OpenVault>>> m_vaults;
};

}
