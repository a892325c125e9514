/*
 * Checks the asset server. make_table builds a table from source files, serve answers a URI from
 * it with the configured headers, and normalise_request_path with key_of turns a request path into
 * a table key. A path that matches no asset falls back to the start page, which is also what a
 * foreign origin gets. A damaged start page fails only the requests that would fall back to it.
 * The last test runs the embedded table with the manifest's security settings.
 */
#include "assets/asset_server.h"
#include "assets/table_builder.h"
#include "shell/origin.h"

#include <gtest/gtest.h>

using namespace norvane::assets;

namespace {

Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The body holds one byte that is not valid UTF-8. The served copy replaces it with the UTF-8
// replacement character.
std::string const INDEX = "<!doctype html><html><head><script type=\"module\" src=\"/assets/app-1.js\"></script></head>"
                          "<body>\xff</body></html>";
std::string const SCRIPT = "export const answer = 42;\n";
std::string const STYLE = "body { margin: 0 }\n";
// These bodies contain NUL bytes, so the length-taking constructor keeps them from being cut at
// the first NUL.
std::string const FONT = std::string("wOF2\0\1\0\0", 8) + "font data";
std::string const WASM = std::string("\0asm\1\0\0\0", 8) + "module";

std::vector<SourceFile> fixture()
{
    return {
        { "/index.html", bytes(INDEX) },
        { "/about.html", bytes("<html>about</html>") },
        { "/help/index.html", bytes("<html>help</html>") },
        { "/assets/app-1.js", bytes(SCRIPT) },
        { "/assets/style-1.css", bytes(STYLE) },
        { "/assets/font-1.woff2", bytes(FONT) },
        { "/assets/sqlite-1.wasm", bytes(WASM) },
        { "/docs/guide.txt", bytes("read me") },
    };
}

ServeSettings settings()
{
    // The two configured headers come first in every successful answer, followed by
    // Access-Control-Allow-Origin and then Content-Type.
    return ServeSettings { "norvane://localhost", "norvane://localhost",
        { { "Cross-Origin-Embedder-Policy", "require-corp" }, { "Cross-Origin-Opener-Policy", "same-origin" } } };
}

std::string text(Bytes const& b)
{
    return std::string(b.begin(), b.end());
}

std::string const INDEX_SERVED = "<!doctype html><html><head><script type=\"module\" src=\"/assets/app-1.js\"></script></head>"
                                 "<body>\xEF\xBF\xBD</body></html>";

}

TEST(Serve, AnswersEachRequestFromTheTable)
{
    struct Case {
        std::string uri;
        std::string body;
        std::string type;
    };
    std::string const origin = "norvane://localhost";
    // Query and fragment are cut at the first ? or #. %2F and a backslash act as separators, and
    // doubled slashes collapse. An unknown path, or one climbing above the root, falls back to the
    // start page. /about and /help/ find about.html and help/index.html.
    Case const cases[] = {
        { origin, INDEX_SERVED, "text/html" },
        { origin + "/", INDEX_SERVED, "text/html" },
        { "", INDEX_SERVED, "text/html" },
        { origin + "/index.html", INDEX_SERVED, "text/html" },
        { origin + "/deals", INDEX_SERVED, "text/html" },
        { origin + "/deals/", INDEX_SERVED, "text/html" },
        { origin + "/assets/missing.js", INDEX_SERVED, "text/html" },
        { origin + "/assets/app-1.js?v=3#top", SCRIPT, "text/javascript" },
        { origin + "/assets/app-1.js#frag?x", SCRIPT, "text/javascript" },
        { origin + "/assets%2Ffont-1.woff2", FONT, "application/font-woff" },
        { origin + "/assets\\app-1.js", SCRIPT, "text/javascript" },
        { origin + "/docs/./guide.txt", "read me", "text/plain" },
        { origin + "/../assets/app-1.js", INDEX_SERVED, "text/html" },
        { origin + "/assets/style-1.css", STYLE, "text/css" },
        { origin + "/assets/sqlite-1.wasm", WASM, "application/wasm" },
        { origin + "/about", "<html>about</html>", "text/html" },
        { origin + "/help/", "<html>help</html>", "text/html" },
        { "https://example.com/assets/app-1.js", INDEX_SERVED, "text/html" },
        { origin + "//assets//app-1.js", SCRIPT, "text/javascript" },
    };
    AssetTable table = make_table(fixture());
    for (auto const& c : cases) {
        Response r = serve(table, settings(), c.uri);
        // Every case answers 200, the fallbacks included.
        EXPECT_EQ(r.status, 200) << c.uri;
        EXPECT_EQ(text(r.body), c.body) << c.uri;
        Headers expected = { { "Cross-Origin-Embedder-Policy", "require-corp" },
            { "Cross-Origin-Opener-Policy", "same-origin" }, { "Access-Control-Allow-Origin", "norvane://localhost" },
            { "Content-Type", c.type } };
        EXPECT_EQ(r.headers, expected) << c.uri;
    }
}

TEST(Serve, DamagedStartPageFailsOnlyTheFallbacks)
{
    // Cutting the compressed stream in half leaves the start page unreadable, while the script
    // entry stays whole.
    Bytes damaged = brotli_encode(bytes(INDEX));
    damaged.resize(damaged.size() / 2);
    AssetTable table = make_table({ { "/index.html", damaged }, { "/assets/app-1.js", brotli_encode(bytes(SCRIPT)) } }, true);

    struct Case {
        std::string path;
        std::string message;
    };
    // Each fallback answers 500 with a plain-text message naming the decoded path ("a b" for
    // /a%20b/), and carries only two headers, without the configured ones.
    for (auto const& c : { Case { "/deals", "asset not found: deals" }, Case { "/", "asset not found: index.html" },
             Case { "/a%20b/", "asset not found: a b" } }) {
        Response r = serve(table, settings(), "norvane://localhost" + c.path);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(text(r.body), c.message);
        Headers expected = { { "Content-Type", "text/plain" }, { "Access-Control-Allow-Origin", "norvane://localhost" } };
        EXPECT_EQ(r.headers, expected);
    }
    EXPECT_EQ(serve(table, settings(), "norvane://localhost/assets/app-1.js").status, 200);
}

TEST(Serve, NormalisesPaths)
{
    struct Case {
        std::string path, normalised, key;
    };
    // Normalising drops one leading slash, decodes valid escapes while keeping malformed ones as
    // written, turns invalid UTF-8 into the replacement character, and collapses doubled slashes.
    // key_of then adds a leading slash, turns backslashes into slashes, drops ./ segments and a
    // trailing slash, but keeps .. segments.
    Case const cases[] = {
        { "", "index.html", "/index.html" },
        { "/", "index.html", "/index.html" },
        { "/assets/app.js", "assets/app.js", "/assets/app.js" },
        { "/assets\\app.js", "assets\\app.js", "/assets/app.js" },
        { "/a/./b", "a/./b", "/a/b" },
        { "/../x", "../x", "/../x" },
        { "/%41%zz%4", "A%zz%4", "/A%zz%4" },
        { "/%C3%A9", "\xC3\xA9", "/\xC3\xA9" },
        { "/%FF", "\xEF\xBF\xBD", "/\xEF\xBF\xBD" },
        { "//x//", "/x/", "/x" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(normalise_request_path(c.path), c.normalised) << c.path;
        EXPECT_EQ(key_of(normalise_request_path(c.path)), c.key) << c.path;
    }
}

TEST(Serve, EmbeddedStartPageCarriesTheManifestHeaders)
{
    AssetTable table = embedded_asset_table();
    auto s = norvane::shell::serve_settings(norvane::manifest::app_configuration().security);
    // The start page and client routes carry exactly four headers when built from the manifest's
    // security settings.
    for (std::string path : { "/", "/deals", "/index.html" }) {
        Response r = serve(table, s, "norvane://localhost" + path);
        EXPECT_EQ(r.status, 200);
        ASSERT_EQ(r.headers.size(), 4u);
        Headers expected = { { "Cross-Origin-Embedder-Policy", "require-corp" },
            { "Cross-Origin-Opener-Policy", "same-origin" }, { "Access-Control-Allow-Origin", "norvane://localhost" },
            { "Content-Type", "text/html" } };
        EXPECT_EQ(r.headers, expected) << path;
    }
    // Every embedded entry is served with the type its extension implies, and the type is the last
    // header. An extension outside the four listed is expected as text/html.
    for (auto const& entry : table.entries()) {
        Response r = serve(table, s, "norvane://localhost" + std::string(entry.key));
        std::string_view key = entry.key;
        std::string_view expected = key.ends_with(".js") ? "text/javascript"
            : key.ends_with(".css")                      ? "text/css"
            : key.ends_with(".wasm")                     ? "application/wasm"
            : key.ends_with(".woff2")                    ? "application/font-woff"
                                                         : "text/html";
        EXPECT_EQ(r.headers.back().second, expected) << key;
    }
}
