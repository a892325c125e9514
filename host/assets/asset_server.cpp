/*
 * Maps a request URI to an embedded file: the query and fragment are cut, the scheme origin
 * removed and the path normalised, then up to four keys are tried in order (the path, path.html,
 * path/index.html, /index.html). The first hit is decoded, HTML with broken UTF-8 is repaired, and
 * it is returned with the manifest headers plus CORS and content type; when all four miss, the
 * answer is a 500 with a plain-text message.
 */
#include "asset_server.h"
#include "content_type.h"
#include "text.h"

namespace norvane::assets {

namespace {

// A URI from another origin yields an empty path, which normalise_request_path then turns into
// index.html.
std::string_view request_path(std::string_view uri, std::string_view origin)
{
    uri = uri.substr(0, uri.find_first_of("?#"));
    if (!uri.starts_with(origin))
        return {};
    return uri.substr(origin.size());
}

}

std::string normalise_request_path(std::string_view path)
{
    if (path.ends_with('/'))
        path.remove_suffix(1);
    std::string decoded = utf8_lossy(percent_decode(path));
    if (decoded.empty())
        return "index.html";
    if (decoded.front() == '/')
        decoded.erase(0, 1);
    return decoded;
}

std::string key_of(std::string_view path)
{
    std::string key;
    size_t start = 0;
    // Using <= visits the empty segment after a trailing separator: "a//b/" visits "a", "", "b",
    // "" and yields "/a/b"; ".." segments are kept as they are.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            key += '/';
            key += segment;
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

Response serve(AssetTable const& table, ServeSettings const& settings, std::string_view uri)
{
    std::string const path = normalise_request_path(request_path(uri, settings.scheme_origin));

    // The fallback chain, each candidate keyed only when the one before it names nothing.
    std::string candidate;
    for (int step = 0; step < 4; ++step) {
        switch (step) {
        case 0: candidate = key_of(path); break;
        case 1: candidate = key_of(path + ".html"); break;
        case 2: candidate = key_of(path + "/index.html"); break;
        default: candidate = "/index.html"; break;
        }
        std::optional<Bytes> body = table.get(candidate);
        if (!body)
            continue;
        if (candidate.ends_with(".html") && !is_valid_utf8(*body)) {
            std::string text = utf8_lossy(*body);
            body->assign(text.begin(), text.end());
        }
        Response response { 200, settings.configured_headers, std::move(*body) };
        response.headers.emplace_back("Access-Control-Allow-Origin", settings.window_origin);
        // The type is judged from the decoded body and the requested path, not the key that hit,
        // so a fallback to /index.html is typed by what its body sniffs as.
        response.headers.emplace_back("Content-Type", std::string(content_type_for(response.body, path)));
        return response;
    }

    std::string message = "asset not found: " + path;
    return Response { 500,
        { { "Content-Type", "text/plain" }, { "Access-Control-Allow-Origin", settings.window_origin } },
        Bytes(message.begin(), message.end()) };
}

}
