// Writes seed corpora of valid inputs for the two fuzzers.
#include "fuzz_key.h"

#include "vault/lz4_block.h"
#include "vault/vault_file.h"

#include <fstream>
#include <string>

using namespace norvane::vault;

namespace {

// Opens in binary mode so the bytes land unchanged, replacing any file already at that path.
void write(std::string const& path, std::span<std::uint8_t const> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the text's bytes into a PlainBytes, the type the state's map keys and values use.
PlainBytes text(std::string_view value) { return plain_bytes(as_bytes(value)); }

// Three states of growing size: empty; one client with two store entries, one with a lifetime and
// one without; and that client plus a second holding a key store, a vault of two records (one with
// empty data and no revocation) and scan times. full starts as a copy of session, so it keeps the
// first client.
std::vector<SnapshotState> states()
{
    SnapshotState empty;
    SnapshotState session;
    ClientState client;
    client.store.created = TimeValue { 1700000000, 1 };
    client.store.entries[text("norvane.desktop.token")] = { text("token-text"), std::nullopt };
    client.store.entries[text("norvane.desktop.user")] = { text("{\"id\":\"u1\",\"name\":\"Анна\"}"), TimeValue { 1800000000, 9 } };
    session.clients[client_id_of(as_bytes("norvane"))] = client;

    SnapshotState full = session;
    ClientState other;
    Id24 vault_id {};
    vault_id.fill(3);
    other.key_store[vault_id] = text("vault key");
    VaultEntry vault;
    vault.key = text("vk");
    vault.records[vault_id] = Record { text("data"), text("revocation"), text("blob") };
    vault.records[client_id_of(as_bytes("r2"))] = Record { text(""), std::nullopt, text("b") };
    other.vaults[vault_id] = vault;
    other.store.scan_interval = TimeValue { 30, 0 };
    other.store.last_scan = TimeValue { 1700000100, 5 };
    full.clients[client_id_of(as_bytes("other"))] = other;
    return { empty, session, full };
}

}

// argv[1] is the directory for vault-file seeds and argv[2] the one for state and block seeds; any
// other argument count exits with 2.
int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::string const files = argv[1];
    std::string const plain = argv[2];
    // One counter numbers both corpora. State 0 gives seed-0 and seed-1 from work factors 1 and 2,
    // then state-2 and block-2; state 1 gives seed-3, seed-4, state-5 and block-5.
    int n = 0;
    for (auto const& state : states()) {
        for (int work_factor : { 1, 2 }) {
            auto file = encode_vault_file(fuzzing::KEY, state, work_factor);
            if (!file)
                return 1;
            write(files + "/seed-" + std::to_string(n++), file.value());
        }
        auto const bytes = serialize_state(state);
        write(plain + "/state-" + std::to_string(n), bytes);
        // The block seed is the LZ4 compression of the serialised state written beside it under
        // the same number.
        write(plain + "/block-" + std::to_string(n++), lz4_compress_block(bytes).value());
    }
    return 0;
}
