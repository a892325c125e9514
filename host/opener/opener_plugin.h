#pragma once

#include "bridge/plugin.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace norvane::opener {

// Hands a URL to the desktop's default handler for it.
using UrlLauncher = std::function<Status(std::string const& url)>;

// The production launcher: GIO's default handler for the URI (its scheme, or a file's type), no shell
// involved. The program it starts gets `user_umask()` (when known), not the host's narrow one, so that
// what the user's browser or file manager writes keeps the user's usual modes.
UrlLauncher desktop_launcher(std::function<std::optional<mode_t>()> user_umask);

// "url" patterns of the opener's scope: "*" matches the rest of the URL.
bool url_matches(std::string_view pattern, std::string_view url);

// Whether a mailto: URL carries a parameter other than subject, body, cc, bcc and to (in any case):
// an attachment parameter, however it is spelt, would have the mail program send files of the user's.
// The name is read after percent-decoding (in full, before the URL is cut at "?", "&" and ";"), NFKC
// normalisation and the removal of format and space characters.
bool mailto_refused(std::string_view url);

// The link opener: open_url within the capability's URL scope, never a mail with other parameters.
class OpenerPlugin final : public bridge::Plugin {
public:
    explicit OpenerPlugin(UrlLauncher launcher);

    std::string_view name() const override { return "opener"; }
    std::optional<Result<nlohmann::json>> invoke(std::string_view command, nlohmann::json const& args) override;
    bool offers(std::string_view command) const override { return command == "open_url"; }
    void set_global_scope(nlohmann::json const& scope) override;

    // Opens the URL when the scope allows it; the window's navigation rules use this too.
    Status open_url(std::string const& url) const;

private:
    UrlLauncher m_launcher;
    mutable std::mutex m_lock;
    std::vector<std::string> m_allow;
    std::vector<std::string> m_deny;
};

}
