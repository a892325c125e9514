/*
 * Builds the application's fixed manifest: the main window, the security headers, the build and
 * bundle settings, the package metadata and a window icon drawn in code. The version and URL
 * parsers serve outside callers and also app_configuration and package_metadata, which dereference
 * their results for literal inputs without checking. configured_headers reduces the header list to
 * the entries that carry a value. The only shared state is the icon, which is built on the first
 * call and reused after that.
 */
#include "app_manifest.h"

#include <charconv>
#include <cmath>

namespace norvane::manifest {

namespace {

// Fields that are never assigned keep the value-initialisation from the braces, so x, y,
// max_width, max_height, user_agent, theme and the other optionals stay std::nullopt and the shell
// applies its own behaviour for them. The false assignments only make the chosen values visible.
WindowSettings main_window()
{
    WindowSettings w {};
    w.label = "main";
    w.create = true;
    w.url = "index.html";
    w.drag_drop_enabled = false;
    w.center = false;
    w.width = 1280;
    w.height = 820;
    w.min_width = 900;
    w.min_height = 600;
    w.resizable = w.maximizable = w.minimizable = w.closable = true;
    w.title = "Norvane CRM";
    w.fullscreen = false;
    w.focus = true;
    w.focusable = true;
    w.transparent = false;
    w.maximized = false;
    w.visible = true;
    w.decorations = true;
    w.always_on_bottom = w.always_on_top = w.visible_on_all_workspaces = false;
    w.content_protected = false;
    w.skip_taskbar = false;
    w.title_bar_style = TitleBarStyle::Default;
    w.hidden_title = w.accept_first_mouse = false;
    w.shadow = true;
    w.incognito = false;
    w.zoom_hotkeys_enabled = false;
    w.browser_extensions_enabled = false;
    w.use_https_scheme = false;
    w.javascript_disabled = false;
    w.allow_link_preview = true;
    w.disable_input_accessory_view = false;
    w.scroll_bar_style = ScrollBarStyle::Default;
    w.general_autofill_enabled = true;
    return w;
}

// content_security_policy is never set, so it stays std::nullopt. The headers list names all
// thirteen headers in order, and only the two cross-origin ones carry a value.
SecuritySettings security()
{
    SecuritySettings s {};
    s.disable_policy_rewriting = false;
    s.freeze_prototype = false;
    s.local_file_protocol_enabled = false;
    s.isolation_layer = false;
    s.headers = {
        { "Access-Control-Allow-Credentials", std::nullopt },
        { "Access-Control-Allow-Headers", std::nullopt },
        { "Access-Control-Allow-Methods", std::nullopt },
        { "Access-Control-Expose-Headers", std::nullopt },
        { "Access-Control-Max-Age", std::nullopt },
        { "Cross-Origin-Embedder-Policy", "require-corp" },
        { "Cross-Origin-Opener-Policy", "same-origin" },
        { "Cross-Origin-Resource-Policy", std::nullopt },
        { "Permission-Policy", std::nullopt },
        { "Service-Worker-Allowed", std::nullopt },
        { "Timing-Allow-Origin", std::nullopt },
        { "X-Content-Type-Options", std::nullopt },
        { "Custom", std::nullopt },
    };
    return s;
}

// Accepts only text made entirely of decimal digits that fits in unsigned. "", "+1", "-1", " 7",
// "7x" and values past the unsigned range, which from_chars reports as out of range, all give
// std::nullopt.
std::optional<unsigned> parse_number(std::string_view text)
{
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc {} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}

std::optional<SemanticVersion> parse_semantic_version(std::string const& text)
{
    auto first = text.find('.');
    // Carrying npos into second lets a single check reject text that lacks either the first or the
    // second dot.
    auto second = first == std::string::npos ? first : text.find('.', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    auto major = parse_number(std::string_view(text).substr(0, first));
    auto minor = parse_number(std::string_view(text).substr(first + 1, second - first - 1));
    auto patch = parse_number(std::string_view(text).substr(second + 1));
    if (!major || !minor || !patch)
        return std::nullopt;
    return SemanticVersion { *major, *minor, *patch };
}

std::optional<ParsedUrl> parse_url(std::string const& text)
{
    auto scheme_end = text.find("://");
    if (scheme_end == std::string::npos || scheme_end == 0)
        return std::nullopt;
    auto rest = std::string_view(text).substr(scheme_end + 3);
    auto path_start = rest.find('/');
    auto authority = rest.substr(0, path_start);
    // rfind takes the last colon, so a host such as "[::1]" in "[::1]:80" keeps its own colons.
    auto colon = authority.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto port = parse_number(authority.substr(colon + 1));
    // The range check comes before the narrowing cast below, and colon == 0 rejects an empty host.
    if (!port || *port > 65535 || colon == 0)
        return std::nullopt;
    return ParsedUrl { text.substr(0, scheme_end), std::string(authority.substr(0, colon)), static_cast<uint16_t>(*port),
        path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start)) };
}

AppConfiguration app_configuration()
{
    AppConfiguration c {};
    c.product_name = "Norvane CRM";
    c.version = "0.5.7";
    c.identifier = "ru.norvane.crm";
    c.windows = { main_window() };
    c.security = security();
    c.with_global_api = false;
    c.macos_private_api = false;
    c.linux_app_id_enabled = false;
    // Fixed texts that always parse.
    c.build = BuildSettings { *parse_url("http://localhost:1420/"), "../dist" };
    c.bundle = BundleSettings { true,
        { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" } };
    return c;
}

PackageMetadata package_metadata()
{
    // The version text repeats c.version in app_configuration. Both are literals, so a version
    // change has to update each of them.
    return PackageMetadata { "Norvane CRM", *parse_semantic_version("0.5.7"), "",
        "Norvane CRM — десктоп (offline-first)", "norvane-crm-desktop" };
}

WindowIcon const& default_window_icon()
{
    // A rounded indigo tile with a white "N", drawn once.
    static WindowIcon const icon = [] {
        WindowIcon pixels {};
        for (int y = 0; y < DEFAULT_ICON_SIZE; ++y) {
            for (int x = 0; x < DEFAULT_ICON_SIZE; ++x) {
                uint8_t* p = &pixels[(y * DEFAULT_ICON_SIZE + x) * 4];
                // dx and dy measure how far the pixel lies outside a 20 × 20 square centred at
                // 15.5. A radius of 5.5 lets the edges reach columns and rows 0 and 31 while
                // rounding the corners. Pixels outside the tile keep their zero bytes, so their
                // alpha is 0.
                double dx = std::max(0.0, std::abs(x - 15.5) - 10.0), dy = std::max(0.0, std::abs(y - 15.5) - 10.0);
                if (std::hypot(dx, dy) > 5.5)
                    continue;
                // The strokes are two bars in columns 9–11 and 20–22 over rows 8–23, plus a
                // diagonal running from (10, 8) to (20, 23). At y = 23 the offset is 15 × 11 / 16,
                // which integer division makes 10, so x = 20 ± 1.
                bool stroke = y >= 8 && y < 24 && ((x >= 9 && x < 12) || (x >= 20 && x < 23) || std::abs((x - 10) - (y - 8) * 11 / 16) <= 1);
                p[0] = stroke ? 255 : 67;
                p[1] = stroke ? 255 : 56;
                p[2] = stroke ? 255 : 202;
                p[3] = 255;
            }
        }
        return pixels;
    }();
    return icon;
}

// Keeps the list's order and drops every entry whose value is std::nullopt.
std::vector<std::pair<std::string, std::string>> configured_headers(SecuritySettings const& security)
{
    std::vector<std::pair<std::string, std::string>> headers;
    for (auto const& h : security.headers)
        if (h.value)
            headers.emplace_back(h.name, *h.value);
    return headers;
}

}
