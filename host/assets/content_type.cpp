/*
 * Chooses a Content-Type for a served body: sniff_content_type runs the body through an ordered
 * catalogue of byte signatures and returns the first match, and content_type_for uses that match
 * unless the path ends in .svg, otherwise falling back to a table of extensions. A path whose
 * extension is not in that table gets text/html.
 */
#include "content_type.h"

#include <array>
#include <cstring>

namespace norvane::assets {

namespace {

using Body = std::span<uint8_t const>;

// The length test comes first, so a short body is never read past its end; at is the offset where
// the signature must sit.
bool starts(Body b, std::string_view sig, size_t at = 0)
{
    return b.size() >= at + sig.size() && std::memcmp(b.data() + at, sig.data(), sig.size()) == 0;
}

// ASCII-only uppercasing; every other byte is returned unchanged, so the comparison ignores case
// for Latin letters only.
char upper(uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
}

// Skips leading whitespace, then needs one of the openings, compared case-insensitively, followed
// by '>' or a space: "  <html>" matches "<HTML", while "<header>" fails "<HEAD" because 'e'
// follows, and "<br>" fails "<B" but matches "<BR".
bool html_signature(Body b)
{
    static constexpr std::array<std::string_view, 17> openings = { "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT",
        "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--" };
    size_t i = 0;
    while (i < b.size() && (b[i] == '\t' || b[i] == '\n' || b[i] == '\f' || b[i] == '\r' || b[i] == ' '))
        ++i;
    for (auto opening : openings) {
        // One byte beyond the opening must exist for the terminator test.
        if (b.size() < i + opening.size() + 1)
            continue;
        bool same = true;
        for (size_t k = 0; k < opening.size() && same; ++k)
            same = upper(b[i + k]) == opening[k];
        uint8_t next = b[i + opening.size()];
        if (same && (next == '>' || next == ' '))
            return true;
    }
    return false;
}

// Needs "ftyp" at offset 4 and one of the listed brands at offset 8; "ftypavif" is caught earlier
// by the image/avif entry, which stands before this one.
bool mp4_signature(Body b)
{
    if (b.size() < 12 || !starts(b, "ftyp", 4))
        return false;
    static constexpr std::array<std::string_view, 8> brands = { "isom", "iso2", "mp41", "mp42", "avc1", "dash", "M4V ", "mmp4" };
    for (auto brand : brands)
        if (starts(b, brand, 8))
            return true;
    return false;
}

// A type paired with the predicate that recognises its bytes.
struct Signature {
    std::string_view type;
    bool (*matches)(Body);
};

// First match wins, so the more specific signatures stand first.
constexpr Signature catalogue[] = {
    // executables
    { "application/wasm", [](Body b) { return starts(b, std::string_view("\0asm\x01\0\0\0", 8)); } },
    { "application/x-executable", [](Body b) { return starts(b, "\x7F" "ELF"); } },
    { "application/vnd.microsoft.portable-executable", [](Body b) { return starts(b, "MZ"); } },
    { "application/x-mach-binary", [](Body b) { return starts(b, "\xCF\xFA\xED\xFE") || starts(b, "\xCE\xFA\xED\xFE"); } },
    // e-books (zip-based EPUB first, before the zip archive)
    { "application/epub+zip", [](Body b) { return starts(b, "PK\x03\x04") && starts(b, "mimetypeapplication/epub+zip", 30); } },
    { "application/x-mobipocket-ebook", [](Body b) { return starts(b, "BOOKMOBI", 60); } },
    // images
    { "image/png", [](Body b) { return starts(b, "\x89PNG\r\n\x1A\n"); } },
    { "image/jpeg", [](Body b) { return starts(b, "\xFF\xD8\xFF"); } },
    { "image/gif", [](Body b) { return starts(b, "GIF87a") || starts(b, "GIF89a"); } },
    { "image/webp", [](Body b) { return starts(b, "RIFF") && starts(b, "WEBP", 8); } },
    { "image/bmp", [](Body b) { return starts(b, "BM") && b.size() > 14; } },
    { "image/tiff", [](Body b) { return starts(b, "II*\0") || starts(b, "MM\0*"); } },
    { "image/vnd.microsoft.icon", [](Body b) { return starts(b, std::string_view("\0\0\1\0", 4)); } },
    { "image/avif", [](Body b) { return starts(b, "ftypavif", 4); } },
    // video
    { "video/mp4", mp4_signature },
    { "video/webm", [](Body b) { return starts(b, "\x1A\x45\xDF\xA3") && b.size() > 40; } },
    { "video/x-msvideo", [](Body b) { return starts(b, "RIFF") && starts(b, "AVI ", 8); } },
    // audio
    { "audio/mpeg", [](Body b) { return starts(b, "ID3") || (b.size() > 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0); } },
    { "audio/ogg", [](Body b) { return starts(b, "OggS"); } },
    { "audio/x-flac", [](Body b) { return starts(b, "fLaC"); } },
    { "audio/x-wav", [](Body b) { return starts(b, "RIFF") && starts(b, "WAVE", 8); } },
    // fonts
    { "application/font-woff", [](Body b) { return starts(b, "wOFF") || starts(b, "wOF2"); } },
    { "application/font-sfnt", [](Body b) { return starts(b, std::string_view("\0\1\0\0\0", 5)) || starts(b, "OTTO"); } },
    // documents and archives
    { "application/pdf", [](Body b) { return starts(b, "%PDF"); } },
    { "application/rtf", [](Body b) { return starts(b, "{\\rtf"); } },
    { "application/zip", [](Body b) { return starts(b, "PK\x03\x04") || starts(b, "PK\x05\x06"); } },
    { "application/gzip", [](Body b) { return starts(b, "\x1F\x8B\x08"); } },
    { "application/x-bzip2", [](Body b) { return starts(b, "BZh"); } },
    { "application/x-7z-compressed", [](Body b) { return starts(b, "7z\xBC\xAF\x27\x1C"); } },
    { "application/x-xz", [](Body b) { return starts(b, "\xFD" "7zXZ\0"); } },
    { "application/vnd.rar", [](Body b) { return starts(b, "Rar!\x1A\x07"); } },
    { "application/x-tar", [](Body b) { return starts(b, "ustar", 257); } },
    { "application/vnd.ms-cab-compressed", [](Body b) { return starts(b, "MSCF"); } },
    { "application/x-ole-storage", [](Body b) { return starts(b, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); } },
    // text
    { "text/html", html_signature },
    { "text/xml", [](Body b) { return starts(b, "<?xml "); } },
    { "text/x-shellscript", [](Body b) { return starts(b, "#!/"); } },
};

struct Extension {
    std::string_view extension;
    std::string_view type;
};

constexpr Extension extensions[] = {
    { "bin", "application/octet-stream" },
    { "css", "text/css" },
    { "less", "text/css" },
    { "sass", "text/css" },
    { "styl", "text/css" },
    { "csv", "text/csv" },
    { "html", "text/html" },
    { "ico", "image/vnd.microsoft.icon" },
    { "js", "text/javascript" },
    { "mjs", "text/javascript" },
    { "json", "application/json" },
    { "jsonld", "application/ld+json" },
    { "mp4", "video/mp4" },
    { "rtf", "application/rtf" },
    { "svg", "image/svg+xml" },
    { "txt", "text/plain" },
};

// The extension is the text after the last dot, compared case-sensitively; with no dot the whole
// path is compared, so "LICENSE" or "x.JS" falls through to text/html.
std::string_view by_extension(std::string_view path)
{
    auto dot = path.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (auto const& e : extensions)
        if (e.extension == extension)
            return e.type;
    return "text/html";
}

}

// Order decides ties: a zip holding an EPUB's mimetype entry is reported as EPUB because that
// entry precedes application/zip, and a RIFF body is told apart only by its bytes at offset 8.
std::optional<std::string_view> sniff_content_type(std::span<uint8_t const> body)
{
    for (auto const& signature : catalogue)
        if (signature.matches(body))
            return signature.type;
    return std::nullopt;
}

// For .svg paths the sniffer is skipped, so a body starting with "<?xml " is still typed
// image/svg+xml by the extension table rather than text/xml.
std::string_view content_type_for(std::span<uint8_t const> body, std::string_view path)
{
    if (!path.ends_with(".svg")) {
        auto sniffed = sniff_content_type(body);
        if (sniffed && *sniffed != "text/plain")
            return *sniffed;
    }
    // Bodies with no signature, such as most CSS and JavaScript, are typed by their extension
    // here.
    return by_extension(path);
}

}
