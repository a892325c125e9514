/*
 * Encodes a SnapshotState as a flat byte stream and decodes it back. Writer appends little-endian
 * integers, byte strings with an 8-byte length prefix, 12-byte times, and optionals led by a 1 or
 * 0 tag. Reader reads the same shapes with bounds checks and keeps only the first error.
 * serialize_state and deserialize_state walk each client in one fixed nesting: key store, vaults
 * with their records, store entries, then the store's three times. Both functions must therefore
 * change together. Maps iterate in key order, so equal states give equal bytes.
 */
#include "vault/state.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace norvane::vault {

namespace {

class Writer {
public:
    void u8(std::uint8_t value) { m_out.push_back(value); }
    void u32(std::uint32_t value) { little_endian(value, 4); }
    void u64(std::uint64_t value) { little_endian(value, 8); }
    void id(Id24 const& value) { m_out.insert(m_out.end(), value.begin(), value.end()); }
    // An empty value still writes its 8-byte zero length, so the reader always finds a prefix.
    void bytes(std::span<std::uint8_t const> value)
    {
        u64(value.size());
        m_out.insert(m_out.end(), value.begin(), value.end());
    }
    void time(TimeValue const& value)
    {
        u64(value.secs);
        u32(value.nanos);
    }
    // A present value is written as tag 1 followed by the value; an absent one is the single byte
    // 0 with nothing after it.
    template<typename T, typename F>
    void optional(std::optional<T> const& value, F&& write)
    {
        u8(value ? 1 : 0);
        if (value)
            write(*value);
    }
    PlainBytes take() { return std::move(m_out); }

private:
    // Lowest byte first: u32(0x01020304) appends 04 03 02 01.
    void little_endian(std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i, value >>= 8)
            m_out.push_back(static_cast<std::uint8_t>(value & 0xff));
    }
    PlainBytes m_out;
};

// Every read checks the remaining length first; a failed read sticks, so callers test once per item.
class Reader {
public:
    explicit Reader(std::span<std::uint8_t const> input)
        : m_input(input)
    {
    }

    bool failed() const { return m_failed; }
    Error const& error() const { return m_error; }

    std::uint8_t u8() { return static_cast<std::uint8_t>(little_endian(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little_endian(4)); }
    std::uint64_t u64() { return little_endian(8); }
    Id24 id()
    {
        Id24 value {};
        if (take(value.size()))
            std::memcpy(value.data(), m_input.data() + m_position - value.size(), value.size());
        return value;
    }
    // The length is checked against the remaining input before any vector is built, so a corrupt
    // length near UINT64_MAX fails as "end of input" instead of allocating.
    PlainBytes bytes()
    {
        std::uint64_t const length = u64();
        if (m_failed || !take(length))
            return {};
        // take has already moved the position past the data, so the data starts at the position
        // minus the length.
        auto const start = m_input.begin() + static_cast<std::ptrdiff_t>(m_position - length);
        return PlainBytes(start, start + static_cast<std::ptrdiff_t>(length));
    }
    TimeValue time()
    {
        TimeValue value;
        value.secs = u64();
        value.nanos = u32();
        // Tolerate a writer that did not carry whole seconds out of the nanoseconds.
        std::uint64_t const carry = value.nanos / 1'000'000'000;
        if (!m_failed && carry != 0) {
            // Adding the carry to seconds already at the top of the range would wrap, so that case
            // fails instead.
            if (value.secs > UINT64_MAX - carry)
                fail("time out of range");
            value.secs += carry;
            value.nanos %= 1'000'000'000;
        }
        return value;
    }
    template<typename T, typename F>
    std::optional<T> optional(F&& read)
    {
        std::uint8_t const tag = u8();
        if (m_failed)
            return std::nullopt;
        if (tag == 0)
            return std::nullopt;
        if (tag != 1) {
            fail("invalid optional tag");
            return std::nullopt;
        }
        return read();
    }

private:
    bool take(std::uint64_t length)
    {
        if (m_failed)
            return false;
        // Comparing with what remains, rather than adding position and length, cannot overflow for
        // huge lengths. The position never passes the input size, so the subtraction does not
        // wrap.
        if (length > m_input.size() - m_position) {
            fail("end of input");
            return false;
        }
        m_position += static_cast<std::size_t>(length);
        return true;
    }
    std::uint64_t little_endian(int width)
    {
        if (!take(static_cast<std::uint64_t>(width)))
            return 0;
        std::uint64_t value = 0;
        // Builds the value from the highest byte down, which undoes Writer's lowest-byte-first
        // order.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | m_input[m_position - static_cast<std::size_t>(width) + static_cast<std::size_t>(i)];
        return value;
    }
    // Only the first failure's message is kept; later failures are consequences of it.
    void fail(std::string message)
    {
        if (!m_failed)
            m_error = Error { "decode", std::move(message) };
        m_failed = true;
    }

    std::span<std::uint8_t const> m_input;
    std::size_t m_position = 0;
    bool m_failed = false;
    Error m_error;
};

}

// Orders keys lexicographically by byte value, and a shorter key that is a prefix of a longer one
// comes first. For example, {1,2} sorts before {1,2,0}, and {1,9} sorts before {2}.
bool BytesLess::operator()(PlainBytes const& a, PlainBytes const& b) const
{
    std::size_t const common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return a.size() < b.size();
}

// The write order here is the exact read order in deserialize_state. Reordering a field in one
// function without the other makes old files decode into the wrong fields.
PlainBytes serialize_state(SnapshotState const& state)
{
    Writer out;
    auto const write_bytes = [&](PlainBytes const& value) { out.bytes(value); };
    auto const write_time = [&](TimeValue const& value) { out.time(value); };
    out.u64(state.clients.size());
    for (auto const& [client_id, client] : state.clients) {
        out.id(client_id);
        out.u64(client.key_store.size());
        for (auto const& [vault_id, key] : client.key_store) {
            out.id(vault_id);
            out.bytes(key);
        }
        out.u64(client.vaults.size());
        for (auto const& [vault_id, vault] : client.vaults) {
            out.id(vault_id);
            out.bytes(vault.key);
            out.u64(vault.records.size());
            for (auto const& [record_id, record] : vault.records) {
                out.id(record_id);
                out.bytes(record.data);
                out.optional(record.revocation, write_bytes);
                out.bytes(record.blob);
            }
        }
        out.u64(client.store.entries.size());
        for (auto const& [key, entry] : client.store.entries) {
            out.bytes(key);
            out.bytes(entry.value);
            out.optional(entry.expiry, write_time);
        }
        out.optional(client.store.scan_interval, write_time);
        out.time(client.store.created);
        out.optional(client.store.last_scan, write_time);
    }
    return out.take();
}

Result<SnapshotState> deserialize_state(std::span<std::uint8_t const> bytes)
{
    Reader in(bytes);
    auto const read_bytes = [&] { return in.bytes(); };
    auto const read_time = [&] { return in.time(); };
    SnapshotState state;
    // Counts come from the file: loop on them without reserving, so a huge count fails at the end of
    // the input instead of allocating.
    std::uint64_t const clients = in.u64();
    // Every loop also stops on the first failure, so a damaged count cannot keep it spinning over
    // an input that has already failed.
    for (std::uint64_t c = 0; c < clients && !in.failed(); ++c) {
        Id24 const client_id = in.id();
        ClientState client;
        std::uint64_t const keys = in.u64();
        for (std::uint64_t k = 0; k < keys && !in.failed(); ++k) {
            Id24 const vault_id = in.id();
            // A repeated id in the file overwrites the earlier entry rather than failing.
            client.key_store[vault_id] = in.bytes();
        }
        std::uint64_t const vaults = in.u64();
        for (std::uint64_t v = 0; v < vaults && !in.failed(); ++v) {
            Id24 const vault_id = in.id();
            VaultEntry vault;
            vault.key = in.bytes();
            std::uint64_t const records = in.u64();
            for (std::uint64_t r = 0; r < records && !in.failed(); ++r) {
                Id24 const record_id = in.id();
                Record record;
                record.data = in.bytes();
                record.revocation = in.optional<PlainBytes>(read_bytes);
                record.blob = in.bytes();
                vault.records[record_id] = std::move(record);
            }
            client.vaults[vault_id] = std::move(vault);
        }
        std::uint64_t const entries = in.u64();
        for (std::uint64_t e = 0; e < entries && !in.failed(); ++e) {
            PlainBytes key = in.bytes();
            StoreEntry entry;
            entry.value = in.bytes();
            entry.expiry = in.optional<TimeValue>(read_time);
            client.store.entries[std::move(key)] = std::move(entry);
        }
        client.store.scan_interval = in.optional<TimeValue>(read_time);
        client.store.created = in.time();
        client.store.last_scan = in.optional<TimeValue>(read_time);
        // A client is added only when all of its fields were read. Any failure still returns the
        // error below, so a partial state is never returned.
        if (!in.failed())
            state.clients[client_id] = std::move(client);
    }
    if (in.failed())
        return in.error();
    return state;
}

TimeValue time_now()
{
    auto const since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto const nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // A clock set before 1970 gives a zero time. Otherwise 1,500,000,000,123 ns splits into 1500
    // seconds and 123 nanoseconds.
    if (nanos < 0)
        return {};
    return { static_cast<std::uint64_t>(nanos / 1'000'000'000), static_cast<std::uint32_t>(nanos % 1'000'000'000) };
}

}
