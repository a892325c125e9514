/*
 * Keeps the open vaults of the process in a map from snapshot path string to an OpenVault. Each
 * OpenVault holds the derived key, the decoded snapshot and the clients loaded from it. initialize
 * derives the key, decodes any existing file and registers the vault; load_client then copies one
 * client's stored state out of the snapshot, or create_client starts an empty one. The record
 * calls work only on that loaded copy under its own lock, and save copies every loaded client back
 * into the snapshot, encodes it and replaces the file. Every call looks up its vault and client
 * again by path and client id, so calls must follow that order.
 */
#include "vault/vault.h"

#include "vault/snapshot_path.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace norvane::vault {

// One client's working state: record calls change it here, and only save copies it into the
// snapshot.
struct VaultCollection::LoadedClient {
    explicit LoadedClient(ClientState initial)
        : state(std::move(initial))
    {
    }
    PoisonLock<ClientState> state;
};

// Held by shared_ptr, so a call that has found the vault keeps it alive even if initialize
// replaces the entry for its path.
struct VaultCollection::OpenVault {
    OpenVault(SecretBytes vault_key, std::string snapshot_path)
        : key(std::move(vault_key))
        , path(std::move(snapshot_path))
    {
    }
    // Held for the vault's lifetime and used by every save; initialize has already checked that it
    // is 32 bytes.
    SecretBytes const key;
    std::string const path;
    // Lock order: snapshot, then clients, then one client.
    PoisonLock<SnapshotState> snapshot;
    // Keyed by client id; an entry here replaces the snapshot's copy of that client when saving.
    PoisonLock<std::map<Id24, std::shared_ptr<LoadedClient>>> clients;
};

namespace {

Error not_initialized() { return Error { "not_initialized", std::string(NOT_INITIALIZED) }; }
Error no_client_data() { return Error { "no_data", std::string(NO_CLIENT_DATA) }; }
Error lock_failed() { return Error { "lock", std::string(LOCK_FAILED) }; }

ClientState empty_client()
{
    ClientState client;
    client.store.created = time_now();
    return client;
}

// Adds two times, carrying whole seconds out of the nanosecond sum and capping at the largest time
// instead of wrapping. Example: {5 s, 800000000 ns} + {1 s, 300000000 ns} gives nanos 1100000000
// and carry 1, so seconds are 5 + 1 + 1 = 7 and the result is {7 s, 100000000 ns}.
TimeValue add_saturating(TimeValue a, TimeValue b)
{
    // Widened to 64 bits, so adding two 32-bit nanosecond counts cannot overflow.
    std::uint64_t nanos = std::uint64_t { a.nanos } + b.nanos;
    std::uint64_t carry = nanos / 1'000'000'000;
    std::uint64_t secs = a.secs;
    for (std::uint64_t add : { b.secs, carry }) {
        // Checked before each addition: with a.secs = UINT64_MAX - 1 and b.secs = 2 the sum would
        // wrap, so the maximum time is returned instead.
        if (secs > UINT64_MAX - add)
            return { UINT64_MAX, 999'999'999 };
        secs += add;
    }
    return { secs, static_cast<std::uint32_t>(nanos % 1'000'000'000) };
}

// scrypt at the written factor takes 512 MiB: two at once must wait for each other.
std::mutex& derivation_lock()
{
    // A function-local static is created once, so this single mutex is shared by every
    // VaultCollection in the process.
    static std::mutex lock;
    return lock;
}

// Unwraps the result of a PoisonLock operation that itself answers a Result.
template<typename R>
R locked(std::optional<R> result)
{
    // An empty optional from the lock becomes the lock error.
    if (!result)
        return lock_failed();
    return std::move(*result);
}

}

VaultCollection::VaultCollection(PasswordHashFn hash, VaultOptions options)
    : m_hash(hash)
    , m_options(options)
{
}

VaultCollection::~VaultCollection() = default;

Result<std::filesystem::path> VaultCollection::file_path(std::string const& snapshot_path) const
{
    // Without a confining folder, any path is used as given.
    if (!m_options.confined_to)
        return std::filesystem::path(snapshot_path);
    return confine_snapshot_path(*m_options.confined_to, snapshot_path);
}

Result<std::shared_ptr<VaultCollection::OpenVault>> VaultCollection::find(std::string const& snapshot_path)
{
    // Validated only to refuse a path outside the confining folder; the lookup itself uses the
    // path string as given, so two spellings of one file name different vaults.
    if (auto checked = file_path(snapshot_path); !checked)
        return checked.error();
    return locked(m_vaults.read([&](auto const& vaults) -> Result<std::shared_ptr<OpenVault>> {
        auto const found = vaults.find(snapshot_path);
        if (found == vaults.end())
            return not_initialized();
        return found->second;
    }));
}

Result<std::shared_ptr<VaultCollection::LoadedClient>> VaultCollection::find_client(
    std::string const& snapshot_path, std::span<std::uint8_t const> client)
{
    auto vault = find(snapshot_path);
    if (!vault)
        return vault.error();
    Id24 const id = client_id_of(client);
    // A shared read lets many record calls find their client at once; the client's own lock then
    // orders the work on it.
    return locked(vault.value()->clients.read([&](auto const& clients) -> Result<std::shared_ptr<LoadedClient>> {
        auto const found = clients.find(id);
        if (found == clients.end())
            return no_client_data();
        return found->second;
    }));
}

Status VaultCollection::initialize(std::string const& snapshot_path, std::string_view password)
{
    auto const path = file_path(snapshot_path);
    if (!path)
        return path.error();
    auto key = [&] {
        // Key derivation runs under the process-wide lock, and the lambda releases the lock before
        // the file is read.
        std::lock_guard guard(derivation_lock());
        return m_hash(password);
    }();
    if (!key)
        return key.error();
    // The key is passed straight to the file encryption, so a hash function that answers another
    // length is refused.
    if (key.value().size() != 32)
        return Error { "key", "the vault key must be 32 bytes" };
    auto vault = std::make_shared<OpenVault>(std::move(key).value(), snapshot_path);

    // A missing file starts the vault with an empty snapshot; any other read failure, including a
    // file that is not regular or is too large, fails initialize.
    auto file = read_whole_file(path.value());
    if (file) {
        auto state = [&] {
            std::lock_guard guard(derivation_lock());
            // Decoding also runs scrypt, so it takes the same lock; files that ask for more than
            // MAX_READ_WORK_FACTOR are refused.
            return decode_vault_file(vault->key.bytes(), file.value(), MAX_READ_WORK_FACTOR, m_options.scrypt);
        }();
        if (!state)
            return state.error();
        // Stored before registration, so no other thread can see this vault half filled.
        auto stored = vault->snapshot.write([&](SnapshotState& snapshot) {
            snapshot = std::move(state).value();
            return true;
        });
        if (!stored)
            return lock_failed();
    } else if (file.error().code != "not_found") {
        return file.error();
    }

    return locked(m_vaults.write([&](auto& vaults) -> Status {
        // Assignment replaces any vault already open at this path, together with its loaded
        // clients; calls that already hold the old vault finish on it.
        vaults[snapshot_path] = std::move(vault);
        return success();
    }));
}

Status VaultCollection::load_client(std::string const& snapshot_path, std::span<std::uint8_t const> client)
{
    auto vault = find(snapshot_path);
    if (!vault)
        return vault.error();
    Id24 const id = client_id_of(client);
    OpenVault& open = *vault.value();
    // Snapshot lock, then clients lock, as the lock order requires; the snapshot read lock keeps
    // save from changing the snapshot during the copy.
    return locked(open.snapshot.read([&](SnapshotState const& snapshot) -> Status {
        return locked(open.clients.write([&](auto& clients) -> Status {
            // A client can be loaded only once per open vault; loading it again is refused rather
            // than replacing the working copy.
            if (clients.contains(id))
                return Error { "already_loaded",
                    "client with id " + to_hex(id) + " has already been loaded before, can not be loaded twice" };
            auto const stored = snapshot.clients.find(id);
            if (stored == snapshot.clients.end())
                return no_client_data();
            // The stored state is copied, so later changes stay out of the snapshot until save.
            clients.emplace(id, std::make_shared<LoadedClient>(stored->second));
            return success();
        }));
    }));
}

Status VaultCollection::create_client(std::string const& snapshot_path, std::span<std::uint8_t const> client)
{
    auto vault = find(snapshot_path);
    if (!vault)
        return vault.error();
    Id24 const id = client_id_of(client);
    return locked(vault.value()->clients.write([&](auto& clients) -> Status {
        // There is no check against the snapshot or the loaded clients: an existing entry is
        // replaced by an empty one, and save then overwrites the stored client with it.
        clients[id] = std::make_shared<LoadedClient>(empty_client());
        return success();
    }));
}

Result<std::optional<PlainBytes>> VaultCollection::get_store_record(
    std::string const& snapshot_path, std::span<std::uint8_t const> client, std::span<std::uint8_t const> key)
{
    using Answer = Result<std::optional<PlainBytes>>;
    auto loaded = find_client(snapshot_path, client);
    if (!loaded)
        return loaded.error();
    // Exclusive: a read drops an entry whose lifetime has run out.
    return locked(loaded.value()->state.write([&](ClientState& state) -> Answer {
        auto const found = state.store.entries.find(plain_bytes(key));
        if (found == state.store.entries.end())
            return std::optional<PlainBytes> {};
        // An entry expires only once the current time is strictly past its expiry; an entry
        // without an expiry never does.
        if (found->second.expiry && time_now() > *found->second.expiry) {
            state.store.entries.erase(found);
            return std::optional<PlainBytes> {};
        }
        // The value is copied out, so the caller's copy is independent of the store.
        return std::optional<PlainBytes>(found->second.value);
    }));
}

Status VaultCollection::save_store_record(std::string const& snapshot_path, std::span<std::uint8_t const> client,
    std::span<std::uint8_t const> key, std::span<std::uint8_t const> value, std::optional<TimeValue> lifetime)
{
    auto loaded = find_client(snapshot_path, client);
    if (!loaded)
        return loaded.error();
    return locked(loaded.value()->state.write([&](ClientState& state) -> Status {
        StoreEntry entry { plain_bytes(value), std::nullopt };
        // The expiry is absolute: now plus the lifetime, saturating at the largest time. No
        // lifetime means no expiry.
        if (lifetime)
            entry.expiry = add_saturating(time_now(), *lifetime);
        // Saving again under the same key replaces both the value and the expiry.
        state.store.entries.insert_or_assign(plain_bytes(key), std::move(entry));
        return success();
    }));
}

Result<std::optional<PlainBytes>> VaultCollection::remove_store_record(
    std::string const& snapshot_path, std::span<std::uint8_t const> client, std::span<std::uint8_t const> key)
{
    using Answer = Result<std::optional<PlainBytes>>;
    auto loaded = find_client(snapshot_path, client);
    if (!loaded)
        return loaded.error();
    return locked(loaded.value()->state.write([&](ClientState& state) -> Answer {
        auto found = state.store.entries.find(plain_bytes(key));
        if (found == state.store.entries.end())
            return std::optional<PlainBytes> {};
        // The value is moved out just before the entry is erased, which avoids a copy.
        std::optional<PlainBytes> removed(std::move(found->second.value));
        state.store.entries.erase(found);
        return removed;
    }));
}

Status VaultCollection::save(std::string const& snapshot_path)
{
    auto vault = find(snapshot_path);
    if (!vault)
        return vault.error();
    OpenVault& open = *vault.value();

    // Checked again: the folders may have changed since initialize.
    auto const checked = file_path(snapshot_path);
    if (!checked)
        return checked.error();
    std::filesystem::path const& path = checked.value();
    std::error_code error;
    // A missing file may need its folders created; an existing file is left for the rename to
    // replace.
    if (!std::filesystem::exists(path, error)) {
        // A bare file name has no parent path, so this branch returns an error instead of creating
        // folders.
        if (!path.has_parent_path())
            return Error { "parent_missing", "Parent directory of snapshot file does not exist" };
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return Error { "io", "Could not create snapshot file: " + error.message() };
    }

    // The snapshot write lock is held through the copy, the encoding and the file write, so two
    // saves of one vault run one after the other.
    return locked(open.snapshot.write([&](SnapshotState& snapshot) -> Status {
        auto copied = open.clients.read([&](auto const& clients) {
            for (auto const& [id, client] : clients) {
                // Each client is read under its own lock and copied, so record calls on other
                // clients can continue meanwhile.
                auto state = client->state.read([](ClientState const& current) { return current; });
                if (!state)
                    return false;
                // Replaces the stored state for loaded clients only; clients never loaded keep
                // what was decoded from the file.
                snapshot.clients.insert_or_assign(id, std::move(*state));
            }
            return true;
        });
        // copied is empty when the clients lock fails, and false when one client's lock fails.
        if (!copied || !*copied)
            return lock_failed();
        auto file = [&] {
            std::lock_guard guard(derivation_lock());
            // Encoding derives a fresh scrypt key at the write factor, so it takes the derivation
            // lock.
            return encode_vault_file(open.key.bytes(), snapshot, m_options.write_work_factor, m_options.scrypt);
        }();
        if (!file)
            return file.error();
        // The snapshot keeps the copied client states even if this write fails.
        return write_file_atomically(path, file.value());
    }));
}

}
