/*
 * Reads files from the compiled asset table: get looks a key up in the perfect-hash map and
 * brotli-decodes its stream afresh on every call, and page_script_sources appends a page's
 * inline-script hashes after the build-wide ones. brotli_decode feeds the decoder 4,096-byte
 * slices of input and drains its output through a 4,096-byte buffer until the stream ends.
 */
#include "asset_table.h"

#include <brotli/decode.h>

namespace norvane::assets {

namespace {

constexpr size_t CHUNK = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}

AssetTable::AssetTable(PerfectHashMap<AssetEntry> assets, std::vector<ScriptSource> script_hashes,
    PerfectHashMap<PageScripts> inline_script_hashes, std::shared_ptr<void const> storage)
    : m_assets(assets)
    , m_script_hashes(std::move(script_hashes))
    , m_inline_script_hashes(inline_script_hashes)
    , m_storage(std::move(storage))
{
}

std::optional<Bytes> brotli_decode(std::span<uint8_t const> stream)
{
    // The deleter frees the decoder on every return path.
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;
    Bytes out;
    // The compressed size is only a first guess for the output; the vector grows as needed.
    out.reserve(stream.size());
    uint8_t chunk[CHUNK];
    size_t offset = 0;
    for (;;) {
        size_t in_size = std::min(CHUNK, stream.size() - offset);
        uint8_t const* in = stream.data() + offset;
        size_t const in_start = in_size;
        BrotliDecoderResult result;
        do {
            size_t out_left = CHUNK;
            uint8_t* out_ptr = chunk;
            result = BrotliDecoderDecompressStream(decoder.get(), &in_size, &in, &out_left, &out_ptr, nullptr);
            out.insert(out.end(), chunk, chunk + (CHUNK - out_left));
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        // in_size now holds what the decoder left unread, so in_start - in_size is what it
        // consumed from this slice.
        offset += in_start - in_size;
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return offset == stream.size() ? std::optional(std::move(out)) : std::nullopt;
        if (result == BROTLI_DECODER_RESULT_ERROR || offset >= stream.size())
            return std::nullopt; // damaged, or ended before the stream's last block
    }
}

std::optional<Bytes> AssetTable::get(std::string_view key) const
{
    AssetEntry const* entry = m_assets.find(key);
    if (!entry)
        return std::nullopt;
    return brotli_decode(entry->data);
}

std::vector<ScriptSource> AssetTable::page_script_sources(std::string_view page) const
{
    std::vector<ScriptSource> sources = m_script_hashes;
    if (PageScripts const* own = m_inline_script_hashes.find(page))
        sources.insert(sources.end(), own->sources.begin(), own->sources.end());
    return sources;
}

}
