#include "opener_plugin.h"

#include "glib/gobject_ptr.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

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

// A mailto: link may carry only these fields (RFC 6068's common ones); any other parameter is
// refused, since mail programs read several (attach, attachment, file, ...) as files to send.
constexpr std::array<std::string_view, 5> MAIL_FIELDS = { "subject", "body", "cc", "bcc", "to" };

// The text with every percent-encoding undone and in NFKC form, repeated until nothing changes, so
// that no encoding or compatibility form (full-width letters and separators) hides a name or a
// separator. Bytes that are no UTF-8, NUL among them, become U+FFFD.
std::string normalised(std::string text)
{
    for (;;) {
        std::string decoded = percent_decoded(text);
        glib::CharPtr valid(g_utf8_make_valid(decoded.data(), static_cast<gssize>(decoded.size())));
        glib::CharPtr normal(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFKC));
        std::string next = normal.str();
        if (next == text)
            return next;
        text = std::move(next);
    }
}

// A parameter's name as a mail program may read it: up to the first '=', without format (Cf) and
// space characters ('+' being a space in a query), ASCII letters in lower case.
std::string field_name(std::string_view parameter)
{
    std::string_view name = parameter.substr(0, parameter.find('='));
    std::string out;
    for (char const* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (c == '+' || g_unichar_isspace(c) || g_unichar_type(c) == G_UNICODE_FORMAT
            || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR)
            continue;
        if (c < 0x80) {
            out.push_back(lower(static_cast<char>(c)));
        } else {
            char bytes[6];
            out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
        }
    }
    return out;
}

}

bool mailto_refused(std::string_view url)
{
    constexpr std::string_view scheme = "mailto:";
    if (url.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (lower(url[i]) != scheme[i])
            return false;
    // Cut only after decoding, so that an encoded separator counts as one.
    std::string rest = normalised(std::string(url.substr(scheme.size())));
    std::size_t start = rest.find_first_of("?&;");
    while (start != std::string::npos) {
        std::size_t const end = rest.find_first_of("?&;", start + 1);
        std::string_view parameter = std::string_view(rest).substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (!parameter.empty()
            && std::find(MAIL_FIELDS.begin(), MAIL_FIELDS.end(), field_name(parameter)) == MAIL_FIELDS.end())
            return true;
        start = end;
    }
    return false;
}

namespace {

// Runs in the started program between fork and exec: only async-signal-safe calls.
void give_child_umask(gpointer data) { ::umask(*static_cast<mode_t const*>(data)); }

}

UrlLauncher desktop_launcher(std::function<std::optional<mode_t>()> user_umask)
{
    return [user_umask = std::move(user_umask)](std::string const& url) -> Status {
        auto failed = [&](glib::ErrorPtr const& error) {
            return Error { "launch_failed", "Failed to open url " + url + ": " + error.message() };
        };
        auto file = glib::GObjectPtr<GFile>::adopt(g_file_new_for_uri(url.c_str()));
        glib::ErrorPtr error;
        auto handler = glib::GObjectPtr<GAppInfo>::adopt(g_file_query_default_handler(file.get(), nullptr, error.out()));
        if (!handler)
            return failed(error);
        GList uris { const_cast<char*>(url.c_str()), nullptr, nullptr };
        std::optional<mode_t> mask = user_umask();
        // A program that D-Bus starts never had the host's umask; one that GIO spawns would inherit it.
        bool const launched = G_IS_DESKTOP_APP_INFO(handler.get())
            ? g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(handler.get()), &uris, nullptr,
                  G_SPAWN_SEARCH_PATH, mask ? give_child_umask : nullptr, mask ? &*mask : nullptr, nullptr, nullptr,
                  error.out())
            : g_app_info_launch_uris(handler.get(), &uris, nullptr, error.out());
        if (!launched)
            return failed(error);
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
    if (!allowed || mailto_refused(url))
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
