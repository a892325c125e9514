#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvane::manifest {

// A scope object of the link opener: the URL pattern it may open ("*" matches the rest).
struct UrlScope {
    std::string url;
    bool operator==(UrlScope const&) const = default;
};

struct PermissionScope {
    std::optional<std::vector<UrlScope>> allow;
    std::optional<std::vector<UrlScope>> deny;
};

struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    PermissionScope scope;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    PermissionSet default_set;
    std::map<std::string, PermissionEntry> permissions;
};

// Manifest key ("core:app", "opener"...) to its manifest, ordered by key.
using PermissionCatalogue = std::map<std::string, PermissionManifest>;

// The IPC plugin name of a manifest key: core families drop "core:", plugins use their key.
std::string plugin_name_of(std::string const& manifest_key);

PermissionCatalogue build_permission_catalogue();

}
