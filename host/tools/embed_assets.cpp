// Build step: compiles the web build's output folder into the asset table's source.
//   embed_assets DIST_DIR OUTPUT_CPP FUNCTION_NAME

#include "assets/table_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using namespace norvane::assets;

namespace {

std::vector<SourceFile> read_dist(fs::path const& root)
{
    std::vector<SourceFile> files;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.push_back(SourceFile { "/" + fs::relative(entry.path(), root).generic_string(), std::move(bytes) });
    }
    std::sort(files.begin(), files.end(), [](auto const& a, auto const& b) { return a.key < b.key; });
    return files;
}

std::string literal(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Octal escapes keep every byte self-delimiting and compile far faster than a list of integers.
void write_stream(std::ostream& out, Bytes const& stream)
{
    static char const digits[] = "01234567";
    out << "    \"";
    for (size_t i = 0; i < stream.size(); ++i) {
        uint8_t b = stream[i];
        out << '\\' << digits[b >> 6] << digits[(b >> 3) & 7] << digits[b & 7];
        if (i % 40 == 39 && i + 1 < stream.size())
            out << "\"\n    \"";
    }
    out << "\"";
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: embed_assets DIST_DIR OUTPUT_CPP FUNCTION_NAME\n";
        return 2;
    }
    try {
        fs::path dist = argv[1];
        if (!fs::is_directory(dist) || !fs::exists(dist / "index.html"))
            throw std::runtime_error("no web build at " + dist.string() + " (run the web build first)");
        std::vector<SourceFile> files = read_dist(dist);
        std::vector<std::string> keys;
        for (auto const& f : files)
            keys.push_back(f.key);
        PerfectHashLayout layout = layout_perfect_hash(keys);

        std::ostringstream out;
        out << "// Generated from the web build by embed_assets; do not edit.\n"
               "#include \"assets/asset_table.h\"\n\nnamespace norvane::assets {\n\nnamespace {\n\n";
        size_t compressed = 0, plain = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            Bytes stream = brotli_encode(files[i].bytes);
            compressed += stream.size();
            plain += files[i].bytes.size();
            out << "// " << files[i].key << "\nconstexpr unsigned char stream_" << i << "[" << stream.size() + 1 << "] =\n";
            write_stream(out, stream);
            out << ";\n\n";
        }
        out << "constexpr Displacement displacements[] = {\n";
        for (auto const& d : layout.displacements)
            out << "    { " << d.d1 << "u, " << d.d2 << "u },\n";
        out << "};\n\nconstexpr AssetEntry entries[] = {\n";
        for (size_t input : layout.slots)
            out << "    { " << literal(files[input].key) << ", { stream_" << input << ", sizeof stream_" << input
                << " - 1 } },\n";
        out << "};\n\n}\n\nAssetTable " << argv[3] << "()\n{\n    std::vector<ScriptSource> script_hashes {\n";
        for (auto const& s : script_sources(files))
            out << "        { ScriptSourceKind::Script, " << literal(s.text) << " },\n";
        out << "    };\n    return AssetTable(PerfectHashMap<AssetEntry> { " << layout.key << "ull, displacements, entries },\n"
            << "        std::move(script_hashes), PerfectHashMap<PageScripts> { " << (layout.key ^ 0x9e3779b97f4a7c15ULL)
            << "ull, {}, {} });\n}\n\n}\n";

        std::ofstream file(argv[2], std::ios::trunc);
        file << out.str();
        if (!file)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        std::cout << "embedded " << files.size() << " files: " << plain << " bytes, " << compressed << " compressed\n";
    } catch (std::exception const& e) {
        std::cerr << "embed_assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
