// What lies behind the authentication: the LZ4 block and the state serialisation. Checks our LZ4
// decoder against liblz4 and that every state that reads back serialises to one that reads the same.
#include "vault/lz4_block.h"
#include "vault/state.h"

#include <lz4.h>

#include <cstring>
#include <vector>

using namespace norvane::vault;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto plain = lz4_decompress_block({ data, size });
    if (plain) {
        std::vector<char> reference(plain.value().size() + 64);
        int const decoded = LZ4_decompress_safe(reinterpret_cast<char const*>(data), reference.data(),
            static_cast<int>(size), static_cast<int>(reference.size()));
        // liblz4 is stricter about the block's end; where it decodes, it must agree with us.
        if (decoded >= 0
            && (static_cast<std::size_t>(decoded) != plain.value().size()
                || std::memcmp(reference.data(), plain.value().data(), plain.value().size()) != 0))
            __builtin_trap();
    }
    auto state = deserialize_state({ data, size });
    if (state) {
        auto const bytes = serialize_state(state.value());
        auto again = deserialize_state(bytes);
        if (!again || !(again.value() == state.value()))
            __builtin_trap();
        auto block = lz4_compress_block(bytes);
        if (!block)
            __builtin_trap();
        auto back = lz4_decompress_block(block.value());
        if (!back || back.value() != bytes)
            __builtin_trap();
    }
    return 0;
}
