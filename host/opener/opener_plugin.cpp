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
    if (!allowed)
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
