// The whole reader: magic, version, age header, payload, LZ4 block and state.
#include "fuzz_key.h"

#include "vault/vault_file.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // A low work-factor limit keeps scrypt cheap; the limit check itself is exercised all the same.
    auto state = norvane::vault::decode_vault_file(norvane::vault::fuzzing::KEY, { data, size }, 2);
    if (state) {
        auto again = norvane::vault::encode_vault_file(norvane::vault::fuzzing::KEY, state.value(), 1);
        if (!again || !norvane::vault::decode_vault_file(norvane::vault::fuzzing::KEY, again.value(), 2))
            __builtin_trap();
    }
    return 0;
}
