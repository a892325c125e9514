/*
 * Declares the manifest's plain aggregates for window, security, build, bundle and package data,
 * the icon type, and the functions that fill or read them. app_configuration value-initialises
 * each struct and assigns only what it needs, so an optional that stays empty leaves the shell's
 * own behaviour in place. The parsers return std::nullopt rather than reporting an error.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvane::manifest {

// main_window leaves theme and background_throttling unset and uses Default for the two style
// enums.
enum class Theme { Light, Dark };
enum class TitleBarStyle { Default, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct Rgba {
    uint8_t red, green, blue, alpha;
};

// The shell's window settings, in its order; std::nullopt means the shell's behaviour without it.
struct WindowSettings {
    std::string label;
    bool create;
    std::string url; // an application path served from the asset table
    std::optional<std::string> user_agent;
    bool drag_drop_enabled;
    bool center;
    std::optional<double> x, y;
    double width, height;
    std::optional<double> min_width, min_height;
    std::optional<double> max_width, max_height;
    std::optional<double> prevent_overflow_margin;
    bool resizable, maximizable, minimizable, closable;
    std::string title;
    bool fullscreen;
    bool focus;
    bool focusable;
    bool transparent;
    bool maximized;
    bool visible;
    bool decorations;
    bool always_on_bottom, always_on_top, visible_on_all_workspaces;
    bool content_protected;
    bool skip_taskbar;
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style;
    std::optional<std::pair<double, double>> traffic_light_position;
    bool hidden_title, accept_first_mouse;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow;
    std::optional<std::string> window_effects;
    bool incognito;
    std::optional<std::string> parent;
    std::optional<std::string> proxy_url;
    bool zoom_hotkeys_enabled;
    bool browser_extensions_enabled;
    bool use_https_scheme;
    std::optional<bool> devtools;
    std::optional<Rgba> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled;
    bool allow_link_preview;
    bool disable_input_accessory_view;
    std::optional<std::string> data_directory;
    std::optional<std::array<uint8_t, 16>> data_store_identifier;
    ScrollBarStyle scroll_bar_style;
    std::optional<std::string> activity_name, created_by_activity_name, requested_by_scene_identifier;
    bool general_autofill_enabled;
};

// A std::nullopt value keeps the header in the list but stops it from being sent, because
// configured_headers skips it.
struct HeaderValue {
    std::string name;
    std::optional<std::string> value;
};

// app_configuration leaves both policies unset and both vectors empty, and it sets only headers
// from the lists.
struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    bool disable_policy_rewriting;
    bool freeze_prototype;
    bool local_file_protocol_enabled;
    std::vector<std::string> local_file_protocol_scope;
    bool isolation_layer;
    std::vector<std::string> capabilities;
    // The shell's thirteen optional response headers in its order; only the set ones are sent.
    std::vector<HeaderValue> headers;
};

// Values come from parse_url. The scheme is the text before "://", the host is never empty, and a
// URL with no path gets the path "/".
struct ParsedUrl {
    std::string scheme;
    std::string host;
    // The value was checked against 65535 before it was narrowed.
    uint16_t port;
    std::string path;
};

struct BuildSettings {
    ParsedUrl dev_url;
    std::string frontend_dist;
};

struct BundleSettings {
    bool active;
    std::vector<std::string> icons;
};

// The defaulted comparison checks major, minor and patch in turn, which lets tests compare whole
// versions.
struct SemanticVersion {
    unsigned major, minor, patch;
    bool operator==(SemanticVersion const&) const = default;
};

struct PackageMetadata {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// app_configuration leaves main_binary_name unset and sets exactly one window.
struct AppConfiguration {
    std::string product_name;
    std::optional<std::string> main_binary_name;
    std::string version;
    std::string identifier;
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    bool with_global_api;
    bool macos_private_api;
    bool linux_app_id_enabled;
    BuildSettings build;
    BundleSettings bundle;
};

// A WindowIcon holds 32 × 32 × 4 = 4096 bytes, and pixel (x, y) starts at byte (y × 32 + x) × 4.
inline constexpr int DEFAULT_ICON_SIZE = 32;
using WindowIcon = std::array<uint8_t, DEFAULT_ICON_SIZE * DEFAULT_ICON_SIZE * 4>;

// Each call builds and returns a new value, with nothing cached.
AppConfiguration app_configuration();
PackageMetadata package_metadata();
// 32 × 32 RGBA, row by row.
WindowIcon const& default_window_icon();

// Parses "MAJOR.MINOR.PATCH"; std::nullopt for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string const& text);
// Parses "scheme://host:port/path"; std::nullopt for anything else.
std::optional<ParsedUrl> parse_url(std::string const& text);

// The response headers that are set, in the shell's order.
std::vector<std::pair<std::string, std::string>> configured_headers(SecuritySettings const& security);

}
