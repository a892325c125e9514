#pragma once

#include "app_manifest.h"
#include "assets/asset_server.h"

#include <string_view>

namespace norvane::shell {

// The application's own pages are served by this scheme on the loopback host name.
inline constexpr std::string_view SCHEME = "norvane";
inline constexpr std::string_view HOST = "localhost";
inline constexpr std::string_view ORIGIN = "norvane://localhost";

inline assets::ServeSettings serve_settings(manifest::SecuritySettings const& security)
{
    return assets::ServeSettings { std::string(ORIGIN), std::string(ORIGIN), manifest::configured_headers(security) };
}

}
