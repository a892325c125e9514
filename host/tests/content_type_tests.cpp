/*
 * Table tests for content_type_for, which sniffs the body first and otherwise uses the path's
 * extension, and for utf8_lossy, which replaces invalid UTF-8 with U+FFFD. The cases show the
 * order of decisions. A sniffed HTML start wins over .js, .css and .json, while .svg wins over any
 * sniffed body. A recognised signature such as PNG wins over .bin. A path without a known
 * extension falls back to text/html.
 */
#include "assets/content_type.h"
#include "assets/text.h"

#include <gtest/gtest.h>

using namespace norvane::assets;

namespace {

std::span<uint8_t const> span_of(std::string const& s)
{
    // Views the string's bytes without copying them, embedded NUL bytes included, as in the wasm
    // case.
    return std::span(reinterpret_cast<uint8_t const*>(s.data()), s.size());
}

}

TEST(ContentType, SniffsThenFallsBackToTheExtension)
{
    struct Case {
        std::string body, path, type;
    };
    // Leading whitespace is skipped before sniffing. The wasm body is built with an explicit
    // length of 8 so its NUL bytes are kept. "archive.tar.gz" shows that only a known last
    // extension counts.
    Case const cases[] = {
        { "<!DOCTYPE html><html>", "index.html", "text/html" },
        { " \t\r\n<html>", "deals", "text/html" },
        { "<div class=x>", "x.js", "text/html" },
        { "<a href=y>", "x.css", "text/html" },
        { "<!-- note -->", "a.json", "text/html" },
        { "<header>", "x.js", "text/javascript" }, // "<HEAD" must end the tag
        { "<bx>", "x.css", "text/css" },
        { "export {}", "a.mjs", "text/javascript" },
        { "{}", "data.json", "application/json" },
        { "{}", "data.jsonld", "application/ld+json" },
        { "a,b", "t.csv", "text/csv" },
        { "x", "styles.less", "text/css" },
        { "x", "favicon.ico", "image/vnd.microsoft.icon" },
        { "x", "blob.bin", "application/octet-stream" },
        { "x", "readme.txt", "text/plain" },
        { "x", "noextension", "text/html" },
        { "x", "archive.tar.gz", "text/html" },
        { "<svg xmlns>", "logo.svg", "image/svg+xml" },
        { "<html>", "logo.svg", "image/svg+xml" },
        { "\x89PNG\r\n\x1A\nrest", "logo.svg", "image/svg+xml" },
        { "\x89PNG\r\n\x1A\nrest", "logo.bin", "image/png" },
        { std::string("\0asm\1\0\0\0", 8), "sqlite.wasm", "application/wasm" },
        { "wOF2xxxx", "inter.woff2", "application/font-woff" },
        { "wOFFxxxx", "inter.woff", "application/font-woff" },
        { "%PDF-1.7", "doc", "application/pdf" },
        { "<?xml version", "feed", "text/xml" },
        { "#!/bin/sh\n", "run", "text/x-shellscript" },
        { "{\\rtf1", "letter.rtf", "application/rtf" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(content_type_for(span_of(c.body), c.path), c.type) << c.path << " / " << c.body;
}

TEST(Text, ReplacesInvalidUtf8)
{
    struct Case {
        std::string in, out;
    };
    // A truncated sequence becomes one replacement, and an ASCII byte after it is kept. The
    // two-byte "\xC0\x80" and the three-byte "\xED\xA0\x80" become one replacement per byte. Valid
    // two- and four-byte sequences pass unchanged.
    Case const cases[] = {
        { "plain", "plain" },
        { "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8" },
        { "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
        { "\xE2\x82", "\xEF\xBF\xBD" },
        { "\xE2\x82" "A", "\xEF\xBF\xBD" "A" },
        { "\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(utf8_lossy(c.in), c.out);
}
