#pragma once

#include "common/result.h"
#include "vault/crypto.h"
#include "vault/secret_bytes.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace norvane::vault {

// Seconds and nanoseconds: since 1970-01-01T00:00:00Z for a time, a length for a duration.
struct TimeValue {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;
    auto operator<=>(TimeValue const&) const = default;
};

struct Record {
    PlainBytes data;
    std::optional<PlainBytes> revocation;
    PlainBytes blob;
    bool operator==(Record const&) const = default;
};

struct VaultEntry {
    PlainBytes key;
    std::map<Id24, Record> records;
    bool operator==(VaultEntry const&) const = default;
};

// Byte-wise order for keys held as bytes.
struct BytesLess {
    bool operator()(PlainBytes const& a, PlainBytes const& b) const;
};

struct StoreEntry {
    PlainBytes value;
    std::optional<TimeValue> expiry;
    bool operator==(StoreEntry const&) const = default;
};

struct Store {
    std::map<PlainBytes, StoreEntry, BytesLess> entries;
    std::optional<TimeValue> scan_interval;
    TimeValue created;
    std::optional<TimeValue> last_scan;
    bool operator==(Store const&) const = default;
};

struct ClientState {
    std::map<Id24, PlainBytes> key_store;
    std::map<Id24, VaultEntry> vaults;
    Store store;
    bool operator==(ClientState const&) const = default;
};

struct SnapshotState {
    std::map<Id24, ClientState> clients;
    bool operator==(SnapshotState const&) const = default;
};

PlainBytes serialize_state(SnapshotState const& state);

// Failures have the code "decode". Bytes after the last client are ignored.
Result<SnapshotState> deserialize_state(std::span<std::uint8_t const> bytes);

TimeValue time_now();

}
