#pragma once

#include "asset_table.h"

#include <string>
#include <utility>
#include <vector>

namespace norvane::assets {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Response {
    int status;
    Headers headers; // in the order they are sent
    Bytes body;
};

struct ServeSettings {
    std::string scheme_origin;   // "<scheme>://<host>", cut from the front of request URIs
    std::string window_origin;   // the pages' origin, for Access-Control-Allow-Origin
    Headers configured_headers;  // the manifest's response headers, in its order
};

// The request path as a lookup path: one trailing "/" dropped, percent-decoded, read as UTF-8,
// "index.html" for nothing, else without its leading "/".
std::string normalise_request_path(std::string_view path);
// "/" + the segments of the path split at "/" and "\", empty and "." segments dropped.
std::string key_of(std::string_view path);

Response serve(AssetTable const& table, ServeSettings const& settings, std::string_view uri);

}
