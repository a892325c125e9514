/*
 * Exercises the path plugin against a fixed set of user folders, and the opener plugin against a
 * URL scope and its mailto filter, using launchers that record or fail instead of opening
 * anything. invoke returns a nested result: the outer one is empty for a command the plugin does
 * not have, and the inner one holds the value or the error for bad arguments.
 */
#include "core/path_plugin.h"
#include "opener/opener_plugin.h"

#include <gtest/gtest.h>

using namespace norvane;
using nlohmann::json;

namespace {

// Only Download is set among the special folders, so other special codes have nothing to resolve
// to. The identifier is what the app-specific folders append.
core::Directories directories()
{
    core::UserFolders f;
    f.home = "/home/u";
    f.data = "/home/u/.local/share";
    f.config = "/home/u/.config";
    f.cache = "/home/u/.cache";
    f.temp = "/tmp";
    f.executable_dir = "/opt/norvane";
    f.special[core::BaseDirectory::Download] = "/home/u/Downloads";
    return core::Directories(f, "ru.norvane.crm");
}

}

TEST(PathPlugin, ResolvesDirectoryCodes)
{
    struct Case {
        int code;
        std::string path;
    };
    // Codes 13 to 16 resolve to config, data (both 14 and 15) and cache with the identifier
    // appended. 17 is the app data folder plus logs, 7 is the Download folder, and 21 is home.
    Case const cases[] = {
        { 13, "/home/u/.config/ru.norvane.crm" },
        { 14, "/home/u/.local/share/ru.norvane.crm" },
        { 15, "/home/u/.local/share/ru.norvane.crm" },
        { 16, "/home/u/.cache/ru.norvane.crm" },
        { 17, "/home/u/.local/share/ru.norvane.crm/logs" },
        { 7, "/home/u/Downloads" },
        { 21, "/home/u" },
    };
    core::PathPlugin plugin(directories());
    for (auto const& c : cases)
        EXPECT_EQ(plugin.invoke("resolve_directory", { { "directory", c.code } })->value(), c.path) << c.code;
    // An unknown code, a special folder left unset, and a code given as a string each give an
    // inner error rather than a value.
    EXPECT_FALSE(*plugin.invoke("resolve_directory", { { "directory", 99 } }));
    EXPECT_FALSE(*plugin.invoke("resolve_directory", { { "directory", 6 } })); // no documents folder named
    EXPECT_FALSE(*plugin.invoke("resolve_directory", { { "directory", "15" } }));
}

TEST(PathPlugin, JoinsAndTakesPathsApart)
{
    core::PathPlugin plugin(directories());
    auto call = [&](std::string_view command, json args) { return plugin.invoke(command, args)->value(); };
    // join restarts at an absolute segment, so /a followed by /b gives /b. extname returns the
    // extension without its dot. normalize resolves . and .. and drops the trailing slash.
    EXPECT_EQ(call("join", { { "paths", { "/a", "b", "c.txt" } } }), "/a/b/c.txt");
    EXPECT_EQ(call("join", { { "paths", { "/a", "/b" } } }), "/b");
    EXPECT_EQ(call("dirname", { { "path", "/a/b/c.txt" } }), "/a/b");
    EXPECT_EQ(call("basename", { { "path", "/a/b/c.txt" } }), "c.txt");
    EXPECT_EQ(call("basename", { { "path", "/a/b/c.txt" }, { "ext", ".txt" } }), "c");
    EXPECT_EQ(call("extname", { { "path", "/a/b/c.txt" } }), "txt");
    EXPECT_EQ(call("normalize", { { "path", "/a/./b/../c/" } }), "/a/c");
    EXPECT_EQ(call("is_absolute", { { "path", "a/b" } }), false);
    // A paths argument that is not an array is an inner error. An unknown command gives no outer
    // result at all.
    EXPECT_FALSE(*plugin.invoke("join", { { "paths", "oops" } }));
    EXPECT_FALSE(plugin.invoke("unknown", json::object()));
}

TEST(Opener, OpensOnlyInsideItsScope)
{
    std::vector<std::string> launched;
    opener::OpenerPlugin plugin([&](std::string const& url) {
        launched.push_back(url);
        return success();
    });
    // The scope uses the JSON form allow: [{url: pattern}, ...].
    json scope = { { "allow", json::array({ { { "url", "mailto:*" } }, { { "url", "tel:*" } }, { { "url", "http://*" } },
                                  { { "url", "https://*" } } }) } };
    plugin.set_global_scope(scope);
    struct Case {
        std::string url;
        bool opens;
    };
    // Five cases open: the four plain scheme URLs and the mailto with only subject and body, which
    // is why launched ends at 5. An upper-case scheme, a single slash and the empty URL all miss
    // the patterns.
    Case const cases[] = { { "https://example.com/a?b#c", true }, { "http://x", true }, { "mailto:a@b.c", true },
        { "tel:+7 900", true }, { "file:///etc/passwd", false }, { "javascript:alert(1)", false },
        { "ftp://example.com", false }, { "HTTPS://example.com", false }, { "https:/x", false }, { "", false },
        // Mail programs attach files named by these parameters, however they are written.
        { "mailto:a@b.c?subject=attach&body=attachment%20x", true }, { "mailto:a@b.c?attach=/etc/passwd", false },
        { "mailto:a@b.c?subject=x&Attachment=%2Fetc", false }, { "mailto:a@b.c?ATTACH", false },
        { "mailto:a@b.c?%61ttach=/x", false }, { "mailto:a@b.c?%2561ttach=/x", false },
        { "mailto:a@b.c%3Fattach=/x", false }, { "mailto:a@b.c?subject=x%26attach%3D/x", false },
        { "mailto:a@b.c?subject=x;attachment=/x", false }, { "mailto:a@b.c?attachment%20=/x", false } };
    for (auto const& c : cases) {
        auto answer = plugin.invoke("open_url", { { "url", c.url } });
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->ok(), c.opens) << c.url;
        if (!c.opens) {
            // A refusal is an inner error whose message repeats the URL exactly as given.
            EXPECT_EQ(answer->error().message, "Not allowed to open url " + c.url);
        }
    }
    EXPECT_EQ(launched.size(), 5u);
    // open_path is not a command of this plugin, so there is no outer result.
    EXPECT_FALSE(plugin.invoke("open_path", { { "path", "/" } }));
}

TEST(Opener, MailLinksCarryOnlyTheCommonFields)
{
    struct Case {
        std::string url;
        bool refused;
    };
    // mailto_refused lets through only the common fields (subject, body, cc, bcc and to), in any
    // letter case and in full-width form. Values may spell anything. An empty or unlisted field
    // name is refused, as is an upper-case scheme, while the https case shows other schemes are
    // left alone.
    Case const cases[] = {
        // Attachments, however they are written.
        { "mailto:a@b.c?attach%00=/etc/passwd", true }, { "mailto:a@b.c?attach+=/x", true },
        { "mailto:a@b.c?attachments=/x", true }, { "mailto:a@b.c?attach[]=/x", true },
        { "mailto:a@b.c?ATTACH%5B%5D=/x", true }, { "mailto:a@b.c?attach%2500=/x", true },
        { "mailto:a@b.c?+attach=/x", true }, { "mailto:a@b.c?%20%09attach=/x", true },
        { "mailto:a@b.c?subject=x&attach.file=/x", true }, { "mailto:a@b.c?AtTaChMeNtS%3D/x", true },
        { "MAILTO:a@b.c?attach=/x", true },
        // Behind Unicode: zero-width space, no-break space, byte order mark, encoded and literal.
        { "mailto:a@b.c?%E2%80%8Battach=/x", true }, { "mailto:a@b.c?\u200Battach=/x", true },
        { "mailto:a@b.c?att%E2%80%8Bach=/x", true }, { "mailto:a@b.c?attach%E2%80%8B=/x", true },
        { "mailto:a@b.c?%C2%A0attach=/x", true }, { "mailto:a@b.c?\u00A0attach=/x", true },
        { "mailto:a@b.c?%EF%BB%BFattach=/x", true }, { "mailto:a@b.c?\uFEFFattach=/x", true },
        { "mailto:a@b.c?%25E2%2580%258Battach=/x", true },
        // Full-width letters and separators.
        { "mailto:a@b.c?%EF%BD%81ttach=/x", true }, { "mailto:a@b.c?\uFF41ttach=/x", true },
        { "mailto:a@b.c?subject=x\uFF06attach=/x", true }, { "mailto:a@b.c?subject=x%EF%BC%86attach\uFF1D/x", true },
        // Any other name.
        { "mailto:a@b.c?x-attach=/x", true }, { "mailto:a@b.c?_attach=/x", true }, { "mailto:a@b.c?1attach=/x", true },
        { "mailto:a@b.c?file=/etc/passwd", true }, { "mailto:a@b.c?xattach=/x", true }, { "mailto:a@b.c?attac=/x", true },
        { "mailto:a@b.c?subject=x&in-reply-to=y", true }, { "mailto:a@b.c?=x", true },
        { "mailto:a@b.c?%E2%80%8B=x", true }, { "mailto:a@b.c?subject%FF=x", true },
        // Encoded separators and a NUL are cut at too.
        { "mailto:a@b.c%3Fattach=/x", true }, { "mailto:a@b.c?subject=x%26attach%3D/x", true },
        { "mailto:a@b.c?subject=x;attachment=/x", true }, { "mailto:a@b.c?subject=x%00&file=/x", true },
        { "mailto:a@b.c&file=/x", true },
        // The common fields, in any case and form, and values that spell anything.
        { "mailto:a@b.c", false }, { "mailto:attach@b.c", false }, { "mailto:a@b.c?", false },
        { "mailto:a@b.c?subject=attach", false }, { "mailto:a@b.c?Subject=x&BODY=y&Cc=d@e.f&bcc=g@h.i&TO=j@k.l", false },
        { "mailto:a@b.c?body=attachments%20inside&cc=d@e.f", false }, { "mailto:a@b.c?subject=x&", false },
        { "mailto:a@b.c?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82", false },
        { "mailto:a@b.c?body=line%0D%0Anext", false }, { "mailto:a@b.c?body=caf%E9", false },
        { "mailto:a@b.c?\uFF33\uFF35\uFF22\uFF2A\uFF25\uFF23\uFF34=x", false }, { "mailto:a@b.c?sub%E2%80%8Bject=x", false },
        { "https://example.com/?attach=/x", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(opener::mailto_refused(c.url), c.refused) << c.url;
}

TEST(Opener, LauncherFailureBecomesTheAnswer)
{
    // The launcher's error becomes the answer's error with its message unchanged.
    opener::OpenerPlugin plugin([](std::string const&) { return Status(Error { "launch_failed", "no handler" }); });
    plugin.set_global_scope({ { "allow", json::array({ { { "url", "https://*" } } }) } });
    auto answer = plugin.invoke("open_url", { { "url", "https://example.com" } });
    ASSERT_FALSE(answer->ok());
    EXPECT_EQ(answer->error().message, "no handler");
}
