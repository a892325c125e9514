// Build step: reads the permission manifests and the capability, resolves the capability and writes
// C++ that holds both. Any dangling reference or malformed file fails the build.
//   resolve_capability PERMISSIONS_DIR CAPABILITY_FILE OUTPUT_CPP

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Permission {
    std::string identifier;
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
    std::vector<std::string> scope_allow; // urls
    bool has_scope = false;
};

struct Manifest {
    std::string key;
    std::vector<std::string> default_members;
    std::map<std::string, Permission> permissions;
};

std::string dashed(std::string command)
{
    std::replace(command.begin(), command.end(), '_', '-');
    return command;
}

std::string plugin_name_of(std::string const& key)
{
    return key.starts_with("core:") ? key.substr(5) : key;
}

std::vector<std::string> strings(json const& node, char const* field)
{
    if (!node.contains(field))
        return {};
    return node.at(field).get<std::vector<std::string>>();
}

Manifest read_manifest(fs::path const& file)
{
    std::ifstream in(file);
    json node = json::parse(in);
    Manifest m;
    m.key = node.at("key").get<std::string>();
    m.default_members = strings(node, "default");
    auto default_commands = strings(node, "default_commands");
    auto commands = default_commands;
    for (auto const& c : strings(node, "other_commands"))
        commands.push_back(c);
    for (auto const& c : commands) {
        std::string allow = "allow-" + dashed(c), deny = "deny-" + dashed(c);
        if (!m.permissions.emplace(allow, Permission { allow, { c }, {}, {}, false }).second)
            throw std::runtime_error(m.key + ": command listed twice: " + c);
        m.permissions.emplace(deny, Permission { deny, {}, { c }, {}, false });
    }
    for (auto const& c : default_commands)
        m.default_members.push_back("allow-" + dashed(c));
    if (node.contains("scope_permissions")) {
        for (auto const& p : node.at("scope_permissions")) {
            Permission permission { p.at("identifier").get<std::string>(), {}, {}, {}, true };
            for (auto const& object : p.at("allow"))
                permission.scope_allow.push_back(object.at("url").get<std::string>());
            m.permissions.emplace(permission.identifier, permission);
        }
    }
    for (auto const& tail : strings(node, "default_tail"))
        m.default_members.push_back(tail);
    return m;
}

std::string quoted(std::string const& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string quoted_list(std::vector<std::string> const& items)
{
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : " ") + quoted(items[i]);
    return out + (items.empty() ? "}" : " }");
}

class Resolver {
public:
    explicit Resolver(std::map<std::string, Manifest> const& manifests)
        : m_manifests(manifests)
    {
    }

    // "core:path:default" -> manifest "core:path", identifier "default".
    void reach(std::string const& reference, std::string const& context_manifest)
    {
        std::string manifest_key = context_manifest, identifier = reference;
        if (auto colon = reference.rfind(':'); colon != std::string::npos) {
            manifest_key = reference.substr(0, colon);
            identifier = reference.substr(colon + 1);
        }
        auto m = m_manifests.find(manifest_key);
        if (m == m_manifests.end())
            throw std::runtime_error("unknown permission manifest: " + manifest_key);
        if (!m_seen.insert(manifest_key + ":" + identifier).second)
            return;
        if (identifier == "default") {
            for (auto const& member : m->second.default_members)
                reach(member, manifest_key);
            return;
        }
        auto p = m->second.permissions.find(identifier);
        if (p == m->second.permissions.end())
            throw std::runtime_error("unknown permission: " + manifest_key + ":" + identifier);
        std::string plugin = plugin_name_of(manifest_key);
        for (auto const& c : p->second.allowed)
            allowed.insert("plugin:" + plugin + "|" + c);
        for (auto const& c : p->second.denied)
            denied.insert("plugin:" + plugin + "|" + c);
        if (p->second.has_scope && p->second.allowed.empty() && p->second.denied.empty())
            for (auto const& url : p->second.scope_allow)
                global_allow[plugin].push_back(url);
    }

    std::set<std::string> allowed;
    std::set<std::string> denied;
    std::map<std::string, std::vector<std::string>> global_allow;

private:
    std::map<std::string, Manifest> const& m_manifests;
    std::set<std::string> m_seen;
};

void write_keys(std::ostream& out, char const* name, std::set<std::string> const& keys)
{
    out << "    static char const* const " << name << "[] = {\n";
    for (auto const& k : keys)
        out << "        " << quoted(k) << ",\n";
    out << "        nullptr,\n    };\n";
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: resolve_capability PERMISSIONS_DIR CAPABILITY_FILE OUTPUT_CPP\n";
        return 2;
    }
    try {
        std::map<std::string, Manifest> manifests;
        std::vector<fs::path> files;
        for (auto const& entry : fs::directory_iterator(argv[1]))
            if (entry.path().extension() == ".json")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (auto const& file : files) {
            Manifest m = read_manifest(file);
            std::string key = m.key;
            if (!manifests.emplace(key, std::move(m)).second)
                throw std::runtime_error("manifest written twice: " + key);
        }

        std::ifstream capability_in(argv[2]);
        json capability = json::parse(capability_in);
        Resolver resolver(manifests);
        for (auto const& reference : capability.at("permissions").get<std::vector<std::string>>())
            resolver.reach(reference, "");
        auto windows = capability.at("windows").get<std::vector<std::string>>();
        bool local = capability.at("local").get<bool>();

        std::ostringstream out;
        out << "// Generated from manifest/permissions and manifest/capabilities; do not edit.\n"
               "#include \"capability.h\"\n#include \"permissions.h\"\n\n"
               "namespace norvane::manifest {\n\n";
        // One function a manifest: a single function holding every entry took GCC's debug-info
        // passes three times as long, and this file lies on the host's longest build path.
        std::size_t count = 0;
        for (auto const& [key, m] : manifests) {
            out << "static void add_manifest_" << count++ << "(PermissionCatalogue& catalogue)\n{\n"
                << "    {\n        PermissionManifest& m = catalogue[" << quoted(key) << "];\n"
                << "        m.default_set = PermissionSet { \"default\", \"\", " << quoted_list(m.default_members) << " };\n";
            for (auto const& [id, p] : m.permissions) {
                out << "        m.permissions.emplace(" << quoted(id) << ", PermissionEntry { " << quoted(id) << ", "
                    << quoted_list(p.allowed) << ", " << quoted_list(p.denied) << ", ";
                if (p.has_scope) {
                    out << "PermissionScope { std::vector<UrlScope> {";
                    for (auto const& url : p.scope_allow)
                        out << " UrlScope { " << quoted(url) << " },";
                    out << " }, std::nullopt }";
                } else {
                    out << "{}";
                }
                out << " });\n";
            }
            out << "    }\n}\n\n";
        }
        out << "PermissionCatalogue build_permission_catalogue()\n{\n    PermissionCatalogue catalogue;\n";
        for (std::size_t i = 0; i < count; ++i)
            out << "    add_manifest_" << i << "(catalogue);\n";
        out << "    return catalogue;\n}\n\n"
               "ResolvedCapability build_resolved_capability()\n{\n";
        write_keys(out, "allowed_keys", resolver.allowed);
        write_keys(out, "denied_keys", resolver.denied);
        out << "    auto grant = [] {\n        CommandGrant g { " << (local ? "ExecutionContext::Local" : "ExecutionContext::Remote")
            << ", {}, {} };\n";
        for (auto const& w : windows)
            out << "        g.windows.emplace_back(" << quoted(w) << ");\n";
        out << "        return g;\n    };\n"
               "    ResolvedCapability capability;\n"
               "    for (auto key = allowed_keys; *key; ++key)\n        capability.allowed[*key].push_back(grant());\n"
               "    for (auto key = denied_keys; *key; ++key)\n        capability.denied[*key].push_back(grant());\n";
        for (auto const& [plugin, urls] : resolver.global_allow) {
            out << "    capability.global_scopes[" << quoted(plugin) << "] = GlobalScope { {";
            for (auto const& url : urls)
                out << " UrlScope { " << quoted(url) << " },";
            out << " }, {} };\n";
        }
        out << "    return capability;\n}\n\n}\n";

        // Rewrite only on change, so an unchanged manifest does not rebuild its dependants.
        std::string text = out.str();
        std::ifstream old(argv[3]);
        std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (previous != text) {
            std::ofstream file(argv[3], std::ios::trunc);
            file << text;
            if (!file)
                throw std::runtime_error(std::string("cannot write ") + argv[3]);
        }
    } catch (std::exception const& e) {
        std::cerr << "resolve_capability: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
