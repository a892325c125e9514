/*
 * Checks the built-in window, configuration and package values, that exactly the two cross-origin
 * headers are sent in order, and that the parsers reject malformed text.
 */
#include "app_manifest.h"

#include <gtest/gtest.h>

using namespace norvane::manifest;

TEST(Manifest, MainWindowSettings)
{
    AppConfiguration config = app_configuration();
    ASSERT_EQ(config.windows.size(), 1u);
    WindowSettings const& w = config.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Norvane CRM");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 820);
    // Comparing an optional with a number fails when the optional is empty, so this also proves
    // the minimum was set.
    EXPECT_EQ(w.min_width, 900);
    EXPECT_EQ(w.min_height, 600);
    // An empty optional tests as false, so this confirms main_window left these four fields unset.
    EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
    EXPECT_TRUE(w.resizable && w.decorations && w.create && w.visible && w.focus);
    EXPECT_FALSE(w.center || w.drag_drop_enabled || w.zoom_hotkeys_enabled || w.incognito || w.maximized);
    EXPECT_EQ(config.product_name, "Norvane CRM");
    EXPECT_EQ(config.version, "0.5.7");
    EXPECT_FALSE(config.security.content_security_policy);
    EXPECT_EQ(config.build.frontend_dist, "../dist");
    EXPECT_EQ(config.build.dev_url.port, 1420);
    EXPECT_EQ(config.bundle.icons.size(), 5u);
}

TEST(Manifest, SetsTwoOfThirteenHeadersInOrder)
{
    SecuritySettings s = app_configuration().security;
    EXPECT_EQ(s.headers.size(), 13u);
    std::vector<std::pair<std::string, std::string>> expected = { { "Cross-Origin-Embedder-Policy", "require-corp" },
        { "Cross-Origin-Opener-Policy", "same-origin" } };
    // Vector equality compares element by element, so both the header order and the header values
    // are checked.
    EXPECT_EQ(configured_headers(s), expected);
}

TEST(Manifest, PackageAndParsers)
{
    PackageMetadata p = package_metadata();
    EXPECT_EQ(p.version, (SemanticVersion { 0, 5, 7 }));
    EXPECT_EQ(p.description, "Norvane CRM — десктоп (offline-first)");
    EXPECT_EQ(p.package_name, "norvane-crm-desktop");
    EXPECT_FALSE(parse_semantic_version("0.5"));
    EXPECT_FALSE(parse_semantic_version("0.5.x"));
    // Without "://" parse_url fails at its first check.
    EXPECT_FALSE(parse_url("localhost:1420"));
    // 4096 is 32 × 32 pixels times four RGBA bytes.
    EXPECT_EQ(default_window_icon().size(), 4096u);
}
