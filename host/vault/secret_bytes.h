#pragma once

#include "common/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace norvane::vault {

// Overwrites memory with zeros in a way the optimiser may not drop.
void wipe(void* data, std::size_t size);

// Allocator that zeroes every block before giving it back, so that a growing buffer leaves no
// plain copies behind when it moves.
template<typename T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template<typename U>
    WipingAllocator(WipingAllocator<U> const&) noexcept
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    void deallocate(T* data, std::size_t count) noexcept
    {
        wipe(data, count * sizeof(T));
        ::operator delete(data);
    }

    friend bool operator==(WipingAllocator, WipingAllocator) { return true; }
};

// Plain (decrypted or not yet encrypted) bytes: zeroed when released.
using PlainBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

inline PlainBytes plain_bytes(std::span<std::uint8_t const> bytes) { return PlainBytes(bytes.begin(), bytes.end()); }

// A fixed-size scratch key on the stack, zeroed when it goes out of scope.
template<std::size_t N>
struct WipedArray {
    std::array<std::uint8_t, N> bytes {};

    WipedArray() = default;
    WipedArray(WipedArray const&) = delete;
    WipedArray& operator=(WipedArray const&) = delete;
    ~WipedArray() { wipe(bytes.data(), N); }

    std::uint8_t* data() { return bytes.data(); }
    std::uint8_t const* data() const { return bytes.data(); }
    static constexpr std::size_t size() { return N; }
    operator std::span<std::uint8_t const>() const { return bytes; }
};

// Key material in guarded memory: its own pages, locked in RAM, guard pages on both sides, read-only
// once filled, zeroed when freed. Move-only.
class SecretBytes {
public:
    // Allocates size bytes and lets fill() write them once; fill() returning false drops the memory.
    static Result<SecretBytes> create(std::size_t size, std::function<bool(std::span<std::uint8_t>)> const& fill);
    static Result<SecretBytes> copy_of(std::span<std::uint8_t const> bytes);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(SecretBytes const&) = delete;
    SecretBytes& operator=(SecretBytes const&) = delete;
    ~SecretBytes();

    std::span<std::uint8_t const> bytes() const { return { m_data, m_size }; }
    std::size_t size() const { return m_size; }

private:
    SecretBytes(std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    void release();

    std::uint8_t* m_data { nullptr };
    std::size_t m_size { 0 };
};

}
