#include "opener_plugin.h"

#include "glib/gobject_ptr.h"

#include <gio/gio.h>

namespace norvane::opener {

bool url_matches(std::string_view pattern, std::string_view url)
{
    if (pattern.ends_with('*'))
        return url.starts_with(pattern.substr(0, pattern.size() - 1));
    return url == pattern;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c)
{
    c = lower(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = i + 2 < text.size() && text[i] == '%' ? hex_value(text[i + 1]) : -1;
        int low = high >= 0 ? hex_value(text[i + 2]) : -1;
        if (low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A parameter (decoded) that a mail program could read as "attach": '+' is a space, leading blanks
// and control characters are skipped, and the name ends at the first character that is not a letter,
// so "attach%00=", "attach+=", "attach[]=" and "attachments=" all count.
bool attachment_name(std::string_view parameter)
{
    std::size_t i = 0;
    while (i < parameter.size() && (parameter[i] == '+' || static_cast<unsigned char>(parameter[i]) <= 0x20))
        ++i;
    std::string name;
    for (; i < parameter.size() && is_letter(parameter[i]); ++i)
        name.push_back(lower(parameter[i]));
    return name.starts_with("attach");
}

}

bool mailto_with_attachment(std::string_view url)
{
    constexpr std::string_view scheme = "mailto:";
    if (url.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (lower(url[i]) != scheme[i])
            return false;
    // Decoded until nothing changes, so that no encoding of a name or of a separator hides one.
    std::string rest(url.substr(scheme.size()));
    for (std::string decoded = percent_decoded(rest); decoded != rest; decoded = percent_decoded(rest))
        rest = decoded;
    std::size_t start = rest.find_first_of("?&;");
    while (start != std::string::npos) {
        std::size_t const end = rest.find_first_of("?&;", start + 1);
        std::string_view parameter = std::string_view(rest).substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (attachment_name(parameter))
            return true;
        start = end;
    }
    return false;
}

UrlLauncher desktop_launcher()
{
    return [](std::string const& url) -> Status {
        glib::ErrorPtr error;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out()))
            return Error { "launch_failed", "Failed to open url " + url + ": " + error.message() };
        return success();
    };
}

OpenerPlugin::OpenerPlugin(UrlLauncher launcher)
    : m_launcher(std::move(launcher))
{
}

void OpenerPlugin::set_global_scope(nlohmann::json const& scope)
{
    auto urls = [&](char const* side) {
        std::vector<std::string> list;
        if (scope.contains(side))
            for (auto const& object : scope.at(side))
                if (object.contains("url") && object.at("url").is_string())
                    list.push_back(object.at("url").get<std::string>());
        return list;
    };
    std::lock_guard guard(m_lock);
    m_allow = urls("allow");
    m_deny = urls("deny");
}

Status OpenerPlugin::open_url(std::string const& url) const
{
    bool allowed = false;
    {
        std::lock_guard guard(m_lock);
        for (auto const& pattern : m_deny)
            if (url_matches(pattern, url))
                return Error { "not_allowed", "Not allowed to open url " + url };
        for (auto const& pattern : m_allow)
            allowed = allowed || url_matches(pattern, url);
    }
    if (!allowed || mailto_with_attachment(url))
        return Error { "not_allowed", "Not allowed to open url " + url };
    return m_launcher(url);
}

std::optional<Result<nlohmann::json>> OpenerPlugin::invoke(std::string_view command, nlohmann::json const& args)
{
    if (command != "open_url")
        return std::nullopt;
    auto url = args.find("url");
    if (url == args.end() || !url->is_string())
        return Result<nlohmann::json>(Error { "invalid_args", "open_url: \"url\" must be a text" });
    Status opened = open_url(url->get<std::string>());
    if (!opened)
        return Result<nlohmann::json>(opened.error());
    return Result<nlohmann::json>(nlohmann::json(nullptr));
}

}
