/*
 * Checks the permission catalogue, the capability resolved from it, the command gate that consults
 * that capability, and the dispatcher that puts the invoke key check, the gate and the plugin
 * lookup in front of every plugin call. The catalogue tests count families, permissions and
 * commands, and check that each command has a matching allow and deny permission. The capability
 * test counts grants per plugin. The gate tests walk every catalogue command through admits(). The
 * dispatcher fixture wires a real application context, plugin registry and gate, so requests run
 * end to end against a launcher stub that only records URLs.
 */
#include "app/application_context.h"
#include "app/host_plugins.h"
#include "bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <set>

using namespace norvane;
using nlohmann::json;

namespace {

// Expected counts for one catalogue family: the size of its default set, the number of named
// permissions, and the number of distinct commands those permissions allow.
struct Family {
    std::string key;
    size_t defaults, permissions, commands;
};

// Gathers the distinct commands allowed by any permission of a manifest. The set drops duplicates,
// so a command allowed by two permissions counts once, and denied commands are not gathered.
std::set<std::string> commands_of(manifest::PermissionManifest const& m)
{
    std::set<std::string> commands;
    for (auto const& [id, p] : m.permissions)
        for (auto const& c : p.allowed_commands)
            commands.insert(c);
    return commands;
}

// The only caller the capability grants. The gate tests show that changing the first label, both
// labels, or the final flag leads to refusal.
bridge::Caller main_window()
{
    return bridge::Caller { "main", "main", true };
}

}

TEST(Catalogue, HasTwelveFamiliesWithTheirCounts)
{
    // A family of plain commands has twice as many permissions as commands, one allow and one deny
    // each (core:menu has 22 commands and 44 permissions). opener has one extra, 7 for 3. core
    // itself has no permissions and only a default set of nine entries.
    Family const families[] = {
        { "core", 9, 0, 0 },
        { "core:app", 8, 30, 15 },
        { "core:event", 4, 8, 4 },
        { "core:image", 5, 10, 5 },
        { "core:menu", 22, 44, 22 },
        { "core:path", 8, 16, 8 },
        { "core:resources", 1, 2, 1 },
        { "core:tray", 12, 24, 12 },
        { "core:webview", 4, 36, 18 },
        { "core:window", 28, 156, 78 },
        { "opener", 3, 7, 3 },
        { "secrets", 8, 22, 11 },
    };
    auto catalogue = manifest::build_permission_catalogue();
    ASSERT_EQ(catalogue.size(), 12u);
    size_t total = 0;
    for (auto const& f : families) {
        ASSERT_TRUE(catalogue.contains(f.key)) << f.key;
        auto const& m = catalogue.at(f.key);
        EXPECT_EQ(m.default_set.identifier, "default");
        EXPECT_EQ(m.default_set.permissions.size(), f.defaults) << f.key;
        EXPECT_EQ(m.permissions.size(), f.permissions) << f.key;
        EXPECT_EQ(commands_of(m).size(), f.commands) << f.key;
        // Summing 0+30+8+10+44+16+2+24+36+156+7+22 over the families gives the 355 checked below.
        total += m.permissions.size();
    }
    EXPECT_EQ(total, 355u);
    // The core default set names other families' defaults by their full name, while a family's own
    // set names its permissions by bare identifier.
    EXPECT_EQ(catalogue.at("core").default_set.permissions.front(), "core:path:default");
    EXPECT_EQ(catalogue.at("core").default_set.permissions.back(), "core:tray:default");
    EXPECT_EQ(catalogue.at("core:app").default_set.permissions.front(), "allow-version");
}

TEST(Catalogue, FollowsTheNamingRule)
{
    for (auto const& [key, m] : manifest::build_permission_catalogue()) {
        for (auto const& command : commands_of(m)) {
            // Permission identifiers use dashes where command names use underscores, so the
            // command is looked up with its underscores replaced. at() throws if either permission
            // is absent, which fails the test.
            std::string dashed = command;
            std::replace(dashed.begin(), dashed.end(), '_', '-');
            auto const& allow = m.permissions.at("allow-" + dashed);
            auto const& deny = m.permissions.at("deny-" + dashed);
            EXPECT_EQ(allow.allowed_commands, std::vector<std::string> { command });
            EXPECT_TRUE(allow.denied_commands.empty());
            EXPECT_EQ(deny.denied_commands, std::vector<std::string> { command });
            // scope.allow converts to false for both permissions, so no per-command permission
            // carries a URL scope.
            EXPECT_FALSE(allow.scope.allow || deny.scope.allow);
        }
    }
    auto const catalogue = manifest::build_permission_catalogue();
    // allow-default-urls grants no command of its own. It only carries an allow scope of four URL
    // patterns and no deny scope.
    auto const& urls = catalogue.at("opener").permissions.at("allow-default-urls");
    EXPECT_TRUE(urls.allowed_commands.empty());
    std::vector<manifest::UrlScope> expected = { { "mailto:*" }, { "tel:*" }, { "http://*" }, { "https://*" } };
    EXPECT_EQ(urls.scope.allow, expected);
    EXPECT_FALSE(urls.scope.deny);
}

TEST(Capability, GrantsOneHundredAndThreeCommandsToTheMainWindow)
{
    // The resolved capability holds only allow grants, keyed by IPC command. The per-plugin counts
    // below sum to 8+4+5+22+2+8+1+9+12+4+28 = 103.
    auto capability = manifest::build_resolved_capability();
    EXPECT_EQ(capability.allowed.size(), 103u);
    EXPECT_TRUE(capability.denied.empty());
    std::map<std::string, size_t> per_plugin;
    for (auto const& [key, grants] : capability.allowed) {
        // Keys have the form plugin:name|command. The result of split_ipc_key is dereferenced
        // unchecked, so every key must parse.
        per_plugin[bridge::split_ipc_key(key)->first]++;
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_EQ(grants[0].context, manifest::ExecutionContext::Local);
        ASSERT_EQ(grants[0].windows.size(), 1u);
        EXPECT_EQ(grants[0].windows[0].text(), "main");
        EXPECT_TRUE(grants[0].webviews.empty());
    }
    // Each count equals that family's default-set size from the catalogue test, except opener (2
    // against 3 defaults) and secrets (9 against 8).
    std::map<std::string, size_t> expected = { { "app", 8 }, { "event", 4 }, { "image", 5 }, { "menu", 22 },
        { "opener", 2 }, { "path", 8 }, { "resources", 1 }, { "secrets", 9 }, { "tray", 12 }, { "webview", 4 },
        { "window", 28 } };
    EXPECT_EQ(per_plugin, expected);
    EXPECT_TRUE(capability.allowed.contains("plugin:secrets|remove_store_record"));
    // The only global scope is the opener's, with the same four patterns that allow-default-urls
    // carries.
    ASSERT_EQ(capability.global_scopes.size(), 1u);
    std::vector<manifest::UrlScope> urls = { { "mailto:*" }, { "tel:*" }, { "http://*" }, { "https://*" } };
    EXPECT_EQ(capability.global_scopes.at("opener").allow, urls);
    EXPECT_TRUE(capability.global_scopes.at("opener").deny.empty());
}

TEST(Gate, RefusesEveryCommandOutsideTheCapability)
{
    // Every command the catalogue names is tried from the main window. Those not admitted are
    // counted, and the text not_allowed builds for each is checked.
    bridge::CommandGate gate(manifest::build_resolved_capability());
    size_t refused = 0;
    for (auto const& [key, m] : manifest::build_permission_catalogue()) {
        std::string plugin = manifest::plugin_name_of(key);
        for (auto const& command : commands_of(m)) {
            std::string ipc = "plugin:" + plugin + "|" + command;
            if (gate.admits(ipc, main_window()))
                continue;
            ++refused;
            EXPECT_EQ(bridge::CommandGate::not_allowed(ipc), "Command " + ipc + " not allowed by ACL");
        }
    }
    // The catalogue's commands total 0+15+4+5+22+8+1+12+18+78+3+11 = 177. With 103 granted, 74 are
    // refused.
    EXPECT_EQ(refused, 74u); // open_path, destroy, remove_secret, 7 app, 14 webview, 50 window
    // The list includes a key for an unknown plugin and a string without the plugin:name|command
    // shape. Both are refused rather than throwing, since a throw would fail the test.
    for (std::string ipc : { "plugin:window|set_title", "plugin:opener|open_path", "plugin:secrets|destroy",
             "plugin:secrets|remove_secret", "plugin:webview|print", "plugin:app|app_hide", "plugin:nothing|x", "x" })
        EXPECT_FALSE(gate.admits(ipc, main_window())) << ipc;
}

TEST(Gate, AdmitsOnlyTheApplicationsOwnMainWindow)
{
    bridge::CommandGate gate(manifest::build_resolved_capability());
    EXPECT_TRUE(gate.admits("plugin:path|resolve_directory", main_window()));
    EXPECT_TRUE(gate.admits("plugin:app|shell_version", main_window()));
    EXPECT_TRUE(gate.admits("plugin:event|emit", main_window()));
    EXPECT_FALSE(gate.admits("plugin:path|resolve_directory", bridge::Caller { "settings", "settings", true }));
    EXPECT_FALSE(gate.admits("plugin:path|resolve_directory", bridge::Caller { "main2", "main", true }));
    EXPECT_FALSE(gate.admits("plugin:path|resolve_directory", bridge::Caller { "main", "main", false }));
}

TEST(Glob, MatchesWindowLabels)
{
    struct Case {
        std::string pattern, subject;
        bool matches;
    };
    // '?' stands for one character and '*' for any run. A pattern must cover the whole subject, so
    // main matches neither mai nor main2, and the empty pattern matches only the empty subject
    // here.
    Case const cases[] = { { "main", "main", true }, { "main", "mai", false }, { "main", "main2", false },
        { "*", "anything", true }, { "m*n", "main", true }, { "m?in", "main", true }, { "m*x", "main", false },
        { "", "", true } };
    for (auto const& c : cases)
        EXPECT_EQ(manifest::GlobPattern(c.pattern).matches(c.subject), c.matches) << c.pattern << " " << c.subject;
}

class DispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is built with the 20-character key that request() sends by default. Host
    // plugins get a launcher that records each URL in opened and reports success, then the core
    // plugins are added from the context. Finally the opener's global scope is set to the mailto
    // and https patterns only.
    DispatcherTest()
        : context(app::context_thread_entry(assets::embedded_asset_table()))
        , gate(context.capability)
        , dispatcher("0123456789abcdefghij", gate, plugins)
    {
        for (auto& p : app::host_plugins([this](std::string const& url) {
                 opened.push_back(url);
                 return success();
             }))
            plugins.add(std::move(p));
        for (auto& p : app::core_plugins(context))
            plugins.add(std::move(p));
        plugins.find("opener")->set_global_scope({ { "allow", json::array({ { { "url", "mailto:*" } }, { { "url", "https://*" } } }) } });
    }

    // Builds an IPC message with cmd, invokeKey and args. The key defaults to the one the
    // dispatcher holds.
    json request(std::string cmd, json args = json::object(), std::string key = "0123456789abcdefghij")
    {
        return json { { "cmd", cmd }, { "invokeKey", key }, { "args", args } };
    }

    // Reduces a decision to one string. A rejection gives its message; a routed call is executed
    // and gives "ok" or the plugin's error message; any other decision gives "dropped".
    std::string rejection(json const& message)
    {
        auto decision = dispatcher.decide(message, main_window());
        if (auto* r = std::get_if<bridge::Rejected>(&decision))
            return r->message;
        if (auto* routed = std::get_if<bridge::Routed>(&decision)) {
            auto result = bridge::Dispatcher::execute(*routed);
            return result ? "ok" : result.error().message;
        }
        return "dropped";
    }

    // Members are built in declaration order, so plugins exists before gate and dispatcher, and
    // context is built before gate reads context.capability. Reordering these fields would break
    // the constructor's initializers.
    app::ApplicationContext context;
    bridge::PluginRegistry plugins;
    bridge::CommandGate gate;
    bridge::Dispatcher dispatcher;
    std::vector<std::string> opened;
};

// The wrong-key request names set_title, which the gate would refuse. It is still dropped with
// only a diagnostic, which shows the key is checked before the gate. A missing key, by contrast,
// gets a rejection naming the field.
TEST_F(DispatcherTest, ChecksTheInvokeKeyFirst)
{
    json missing = { { "cmd", "plugin:app|version" }, { "args", json::object() } };
    EXPECT_EQ(rejection(missing), "missing invoke key: the request carries no \"invokeKey\"");
    auto wrong = dispatcher.decide(request("plugin:window|set_title", {}, "wrong-key-wrong-key!"), main_window());
    ASSERT_TRUE(std::holds_alternative<bridge::Dropped>(wrong));
    EXPECT_NE(std::get<bridge::Dropped>(wrong).diagnostic.find("wrong invoke key"), std::string::npos);
}

// Refused and unknown commands get distinct texts: set_title and open_path are known but not
// granted, while initialize, title and bundle_type are answered "not found". verdict gives the
// same answers without running anything, and "allowed" for a granted command.
TEST_F(DispatcherTest, AnswersGateRefusalsAndMissingCommands)
{
    EXPECT_EQ(rejection(request("plugin:window|set_title")), "Command plugin:window|set_title not allowed by ACL");
    EXPECT_EQ(rejection(request("plugin:opener|open_path")), "Command plugin:opener|open_path not allowed by ACL");
    EXPECT_EQ(rejection(request("plugin:secrets|initialize")), "Command plugin:secrets|initialize not found");
    EXPECT_EQ(rejection(request("plugin:window|title")), "Command plugin:window|title not found");
    EXPECT_EQ(rejection(request("plugin:app|bundle_type")), "Command plugin:app|bundle_type not found");
    EXPECT_EQ(dispatcher.verdict("plugin:app|bundle_type", main_window()), "Command plugin:app|bundle_type not found");
    EXPECT_EQ(dispatcher.verdict("plugin:app|version", main_window()), "allowed");
    EXPECT_EQ(dispatcher.verdict("plugin:app|version", bridge::Caller { "other", "other", true }),
        "Command plugin:app|version not allowed by ACL");
}

TEST_F(DispatcherTest, RunsGrantedCommands)
{
    // std::get throws unless the decision is Routed, so every request here must pass the key
    // check, the gate and the lookup.
    auto run = [&](json message) {
        auto decision = dispatcher.decide(message, main_window());
        return bridge::Dispatcher::execute(std::get<bridge::Routed>(decision));
    };
    EXPECT_EQ(run(request("plugin:app|version")).value(), "0.5.7");
    EXPECT_EQ(run(request("plugin:app|name")).value(), "Norvane CRM");
    EXPECT_EQ(run(request("plugin:app|identifier")).value(), "ru.norvane.crm");
    // Directory code 15 resolves to the app data folder, which ends in the application identifier.
    auto dir = run(request("plugin:path|resolve_directory", { { "directory", 15 } })).value().get<std::string>();
    EXPECT_TRUE(dir.ends_with("/ru.norvane.crm")) << dir;
    EXPECT_EQ(run(request("plugin:path|join", { { "paths", { dir, "norvane-vault.hold" } } })).value(),
        dir + "/norvane-vault.hold");

    // The mailto URL falls inside the fixture's scope and reaches the recording launcher. The file
    // URL is refused before launch, so opened holds only the first URL.
    EXPECT_TRUE(run(request("plugin:opener|open_url", { { "url", "mailto:a@example.com" } })));
    auto refused = run(request("plugin:opener|open_url", { { "url", "file:///etc/passwd" } }));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Not allowed to open url file:///etc/passwd");
    EXPECT_EQ(opened, std::vector<std::string> { "mailto:a@example.com" });
}
