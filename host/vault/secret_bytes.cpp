/*
 * Implements SecretBytes over libsodium's guarded allocator. create allocates the block, lets a
 * caller's function fill it once, then makes the pages read-only; release frees them through
 * sodium_free. copy_of is create with a memcpy fill. A move hands over the pointer and leaves the
 * source empty, so each block has exactly one owner to free it.
 */
#include "vault/secret_bytes.h"

#include "vault/crypto.h"

#include <sodium.h>

#include <cstring>

namespace norvane::vault {

void wipe(void* data, std::size_t size)
{
    // A null pointer or zero size does nothing, so wipe may be called on an empty buffer.
    if (data != nullptr && size > 0)
        sodium_memzero(data, size);
}

Result<SecretBytes> SecretBytes::create(std::size_t size, std::function<bool(std::span<std::uint8_t>)> const& fill)
{
    if (!sodium_ready())
        return Error { "sodium", "libsodium could not be initialised" };
    // sodium_malloc(0) is allowed but gives nothing to protect; keep one byte so every key has pages.
    auto* data = static_cast<std::uint8_t*>(sodium_malloc(size == 0 ? 1 : size));
    if (data == nullptr)
        return Error { "memory", "could not allocate guarded memory for a key" };
    // Wrapped before fill runs so that either failure below frees the block through the
    // destructor.
    SecretBytes secret(data, size);
    if (!fill(std::span<std::uint8_t>(data, size)))
        return Error { "fill", "could not produce the key" };
    // Protection is applied only after fill, which is why fill gets the single chance to write.
    if (sodium_mprotect_readonly(data) != 0)
        return Error { "memory", "could not protect the key's memory" };
    return secret;
}

Result<SecretBytes> SecretBytes::copy_of(std::span<std::uint8_t const> bytes)
{
    return create(bytes.size(), [&](std::span<std::uint8_t> out) {
        if (!bytes.empty())
            std::memcpy(out.data(), bytes.data(), bytes.size());
        return true;
    });
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        // Frees this object's own block first; the self-move check keeps it from freeing the block
        // it is about to take.
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() { release(); }

void SecretBytes::release()
{
    // sodium_free makes the pages writable again, zeroes them and unlocks them.
    if (m_data != nullptr)
        sodium_free(m_data);
    // After release the object is empty: bytes() is an empty span and a second release does
    // nothing.
    m_data = nullptr;
    m_size = 0;
}

}
