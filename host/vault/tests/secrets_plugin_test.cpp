/*
 * Drives the "secrets" bridge plugin through its JSON commands, as a page would. The tests cover
 * initialize with a path and password, then load_client or create_client, then record get, save
 * and remove, then save to disk. Files written by the plugin are checked by decoding them directly
 * with read_state. Page wraps one plugin instance and turns its answers into values or error
 * messages. Other tests cover restarts, wrong passwords, expiry, argument validation, save
 * failures, concurrency, and key derivations being serialised across threads.
 */
#include "test_support.h"

#include "vault/secrets_plugin.h"

#include <gtest/gtest.h>

#include <thread>

namespace norvane::vault {
namespace {

using nlohmann::json;
using testing::TempDir;

constexpr char const* TOKEN_KEY = "norvane.desktop.token";
constexpr char const* USER_KEY = "norvane.desktop.user";

// One plugin instance shared by all the commands of a test, like a single page session.
class Page {
public:
    explicit Page(VaultOptions options = testing::fast_options(), PasswordHashFn hash = testing::fast_hash)
        : m_plugin(make_secrets_plugin(hash, options))
    {
    }

    Result<json> call(std::string_view command, json args)
    {
        // invoke gives no answer for a command it does not know; this is mapped to a not_found
        // error so that tests can treat it like any failure.
        auto answer = m_plugin->invoke(command, args);
        if (!answer)
            return Error { "not_found", "no such command" };
        return std::move(*answer);
    }
    // Records a test failure if the command fails, and then returns null JSON so the test can go
    // on.
    json ok(std::string_view command, json args)
    {
        auto answer = call(command, args);
        EXPECT_TRUE(answer) << command << ": " << (answer ? "" : answer.error().message);
        return answer ? answer.value() : json();
    }
    // Returns the error message, or an empty string with a recorded failure if the command
    // unexpectedly succeeds.
    std::string fails(std::string_view command, json args)
    {
        auto answer = call(command, args);
        EXPECT_FALSE(answer) << command << " succeeded";
        return answer ? "" : answer.error().message;
    }
    bridge::Plugin& plugin() { return *m_plugin; }

private:
    std::unique_ptr<bridge::Plugin> m_plugin;
};

// Byte values cross the bridge as JSON arrays of numbers, one per byte.
json bytes_json(std::string_view text) { return json(std::vector<int>(text.begin(), text.end())); }

json at(std::string const& path, json extra = json::object())
{
    extra["snapshotPath"] = path;
    return extra;
}

json for_client(std::string const& path, json extra = json::object())
{
    extra["client"] = "norvane";
    return at(path, extra);
}

// Reads the saved file without the plugin: the key comes from the fast hash of the password and is
// then used to decode the file, so the on-disk content is checked on its own.
SnapshotState read_state(std::string const& path, std::string_view password = "pw")
{
    auto key = testing::fast_hash(password);
    auto state = decode_vault_file(key.value().bytes(), testing::read_file(path));
    EXPECT_TRUE(state) << (state ? "" : state.error().message);
    return state ? state.value() : SnapshotState {};
}

TEST(SecretsPlugin, IsNamedSecrets)
{
    Page page;
    EXPECT_EQ(page.plugin().name(), "secrets");
}

TEST(SecretsPlugin, FirstStartAndRestart)
{
    TempDir dir;
    auto const path = (dir.path() / "app" / "data" / "norvane-vault.hold").string();
    {
        Page page;
        // A missing file is not an error for initialize; the vault simply starts empty.
        EXPECT_EQ(page.ok("initialize", at(path, { { "password", "pw" } })), json(nullptr));
        // The exact error text a page sees when it loads a client that was never saved.
        EXPECT_EQ(page.fails("load_client", for_client(path)), "error loading client data; no data present");
        EXPECT_EQ(page.ok("create_client", for_client(path)), json(nullptr));
        EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", TOKEN_KEY } })), json(nullptr));
        // Nothing reaches the disk before save, and the folders app/data are created only then.
        EXPECT_FALSE(std::filesystem::exists(path));

        // All 256 byte values, to show that none is altered on the way to the file and back.
        std::vector<int> every_byte(256);
        for (int i = 0; i < 256; ++i)
            every_byte[static_cast<std::size_t>(i)] = i;
        page.ok("save_store_record", for_client(path, { { "key", TOKEN_KEY }, { "value", every_byte } }));
        page.ok("save_store_record", for_client(path, { { "key", USER_KEY }, { "value", bytes_json("{\"id\":\"u1\"}") } }));
        EXPECT_EQ(page.ok("save", at(path)), json(nullptr));
    }
    auto const file = testing::read_file(path);
    ASSERT_GE(file.size(), 7u);
    // The saved file must start with this fixed seven-byte header.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 7), std::string("PARTI\x03\x00", 7));

    // A fresh plugin has to get everything back from the file alone.
    Page restarted;
    restarted.ok("initialize", at(path, { { "password", "pw" } }));
    restarted.ok("load_client", for_client(path));
    std::vector<int> every_byte(256);
    for (int i = 0; i < 256; ++i)
        every_byte[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(restarted.ok("get_store_record", for_client(path, { { "key", TOKEN_KEY } })), json(every_byte));
    EXPECT_EQ(restarted.ok("get_store_record", for_client(path, { { "key", USER_KEY } })), bytes_json("{\"id\":\"u1\"}"));
}

TEST(SecretsPlugin, RealParametersRoundTrip)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    {
        // Uses the real password hash and default options instead of the fast test ones.
        Page page(VaultOptions {}, hash_vault_password);
        page.ok("initialize", at(path, { { "password", "norvane-devstack-vault" } }));
        page.ok("create_client", for_client(path));
        page.ok("save_store_record", for_client(path, { { "key", TOKEN_KEY }, { "value", bytes_json("t0k3n") } }));
        page.ok("save", at(path));
    }
    auto const bytes = testing::read_file(path);
    std::string const file(bytes.begin() + 7, bytes.begin() + 100);
    // The default options must leave the text " 19\n" within the first hundred bytes after the
    // header.
    EXPECT_NE(file.find(" 19\n"), std::string::npos);

    Page restarted(VaultOptions {}, hash_vault_password);
    restarted.ok("initialize", at(path, { { "password", "norvane-devstack-vault" } }));
    restarted.ok("load_client", for_client(path));
    EXPECT_EQ(restarted.ok("get_store_record", for_client(path, { { "key", TOKEN_KEY } })), bytes_json("t0k3n"));
}

TEST(SecretsPlugin, WrongPasswordFailsAndKeepsTheOpenVault)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("create_client", for_client(path));
    page.ok("save_store_record", for_client(path, { { "key", "k" }, { "value", bytes_json("v") } }));
    page.ok("save", at(path));

    // A wrong password fails with a "decrypt" error, yet the vault opened before stays usable.
    EXPECT_NE(page.fails("initialize", at(path, { { "password", "other" } })).find("decrypt"), std::string::npos);
    EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", "k" } })), bytes_json("v"));

    // A file that is no vault at all fails the same way, and also leaves the open vault.
    testing::write_file(path, testing::bytes_of("not a vault"));
    EXPECT_NE(page.fails("initialize", at(path, { { "password", "pw" } })).find("invalid vault file"), std::string::npos);
    EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", "k" } })), bytes_json("v"));
}

TEST(SecretsPlugin, RemovedRecordIsGoneFromTheFile)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("create_client", for_client(path));
    page.ok("save_store_record", for_client(path, { { "key", TOKEN_KEY }, { "value", bytes_json("tok") } }));
    page.ok("save", at(path));

    // Removing a key that is absent answers null; removing a stored key answers its old value.
    EXPECT_EQ(page.ok("remove_store_record", for_client(path, { { "key", "never stored" } })), json(nullptr));
    EXPECT_EQ(page.ok("remove_store_record", for_client(path, { { "key", TOKEN_KEY } })), bytes_json("tok"));
    EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", TOKEN_KEY } })), json(nullptr));
    page.ok("save", at(path));
    auto const state = read_state(path);
    ASSERT_EQ(state.clients.size(), 1u);
    // The client stays in the file, with an empty store.
    EXPECT_TRUE(state.clients.begin()->second.store.entries.empty());
}

TEST(SecretsPlugin, RecordWithALifetimeExpires)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("create_client", for_client(path));
    // A lifetime of 1 second makes the record expire; a null lifetime means it never does.
    page.ok("save_store_record",
        for_client(path, { { "key", "short" }, { "value", bytes_json("x") }, { "lifetime", { { "secs", 1 }, { "nanos", 0 } } } }));
    page.ok("save_store_record", for_client(path, { { "key", "long" }, { "value", bytes_json("y") }, { "lifetime", nullptr } }));
    EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", "short" } })), bytes_json("x"));
    // Sleeping 2 seconds gives a margin past the 1-second lifetime.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", "short" } })), json(nullptr));
    EXPECT_EQ(page.ok("get_store_record", for_client(path, { { "key", "long" } })), bytes_json("y"));
}

TEST(SecretsPlugin, ClientThatWasNeverLoadedSurvivesASave)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    {
        Page page;
        page.ok("initialize", at(path, { { "password", "pw" } }));
        // Saves two clients in one session, so the next session can load only one of them.
        for (auto const* name : { "first", "second" }) {
            page.ok("create_client", at(path, { { "client", name } }));
            page.ok("save_store_record", at(path, { { "client", name }, { "key", "k" }, { "value", bytes_json(name) } }));
        }
        page.ok("save", at(path));
    }
    auto const before = read_state(path);
    Id24 const second = client_id_of(as_bytes("second"));
    ASSERT_TRUE(before.clients.contains(second));

    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    // The client is addressed by its bytes here: the same id as the text.
    page.ok("load_client", at(path, { { "client", bytes_json("first") } }));
    page.ok("save_store_record", at(path, { { "client", "first" }, { "key", "k" }, { "value", bytes_json("changed") } }));
    page.ok("save", at(path));

    auto const after = read_state(path);
    ASSERT_EQ(after.clients.size(), 2u);
    // The client that was not loaded in the second session is written back unchanged.
    EXPECT_TRUE(after.clients.at(second) == before.clients.at(second));
    EXPECT_EQ(after.clients.at(client_id_of(as_bytes("first"))).store.entries.begin()->second.value,
        plain_bytes(as_bytes("changed")));
}

TEST(SecretsPlugin, LoadingTwiceNamesTheClient)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("create_client", for_client(path));
    page.ok("save", at(path));
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("load_client", for_client(path));
    // A second load of the same client fails, and the message names the client by its hex id.
    EXPECT_EQ(page.fails("load_client", for_client(path)),
        "client with id 4fddbba0e6b8fd1cb1b1a7963dbfb7b49af23fd5162dd9f0 has already been loaded before, can not be "
        "loaded twice");
    // create_client replaces a loaded client instead.
    page.ok("create_client", for_client(path));
}

TEST(SecretsPlugin, CommandsBeforeInitializeFail)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    json const args = for_client(path, { { "key", "k" }, { "value", json::array() } });
    // Each command must refuse with NOT_INITIALIZED when no vault has been opened yet.
    for (auto const* command : { "load_client", "create_client", "get_store_record", "save_store_record", "remove_store_record", "save" })
        EXPECT_EQ(page.fails(command, args), NOT_INITIALIZED) << command;
    // A client that was not loaded in an open vault.
    page.ok("initialize", at(path, { { "password", "pw" } }));
    // With the vault open but the client neither loaded nor created, the record commands answer
    // NO_CLIENT_DATA.
    for (auto const* command : { "get_store_record", "save_store_record", "remove_store_record" })
        EXPECT_EQ(page.fails(command, args), NO_CLIENT_DATA) << command;
}

TEST(SecretsPlugin, RefusesMalformedArguments)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("create_client", for_client(path));
    struct Case {
        char const* command;
        json args;
        char const* name;
    };
    // Each case is malformed in exactly one argument, and the error must name that argument in
    // backticks. Bytes must be integers from 0 to 255, and a lifetime must be an object with
    // non-negative secs.
    Case const cases[] = {
        { "initialize", json::object({ { "password", "pw" } }), "snapshotPath" },
        { "initialize", at(path), "password" },
        { "initialize", json(nullptr), "snapshotPath" },
        { "load_client", at(path, { { "client", 5 } }), "client" },
        { "load_client", at(path, { { "client", { 1, 256 } } }), "client" },
        { "get_store_record", for_client(path), "key" },
        { "save_store_record", for_client(path, { { "key", "k" }, { "value", "text" } }), "value" },
        { "save_store_record", for_client(path, { { "key", "k" }, { "value", { -1 } } }), "value" },
        { "save_store_record", for_client(path, { { "key", "k" }, { "value", { 1.5 } } }), "value" },
        { "save_store_record", for_client(path, { { "key", "k" }, { "value", json::array() }, { "lifetime", 3 } }), "lifetime" },
        { "save_store_record",
            for_client(path, { { "key", "k" }, { "value", json::array() }, { "lifetime", { { "secs", -1 }, { "nanos", 0 } } } }),
            "lifetime" },
    };
    for (auto const& c : cases) {
        auto const message = page.fails(c.command, c.args);
        EXPECT_NE(message.find(std::string("`") + c.name + "`"), std::string::npos) << c.command << " " << c.args.dump() << ": " << message;
    }
}

TEST(SecretsPlugin, UnusedCommandsAnswerAnErrorAndOthersAreUnknown)
{
    Page page;
    // These four are known commands that always fail with "not available".
    for (auto const* command : { "save_secret", "remove_secret", "execute_procedure", "destroy" })
        EXPECT_NE(page.fails(command, json::object()).find("not available"), std::string::npos) << command;
    // A command the plugin does not know at all produces no answer.
    EXPECT_FALSE(page.plugin().invoke("unlock_everything", json::object()));
}

TEST(SecretsPlugin, SaveNeedsAParentFolderItCanCreate)
{
    TempDir dir;
    Page page;
    page.ok("initialize", at("norvane-vault.hold", { { "password", "pw" } }));
    // A bare file name has no parent folder, so save refuses it.
    EXPECT_EQ(page.fails("save", at("norvane-vault.hold")), "Parent directory of snapshot file does not exist");

    testing::write_file(dir.file("plain-file"), testing::bytes_of("x"));
    auto const below_a_file = (dir.path() / "plain-file" / "sub" / "norvane-vault.hold").string();
    page.ok("initialize", at(below_a_file, { { "password", "pw" } }));
    // The parent would have to be created below a plain file, which is impossible.
    EXPECT_NE(page.fails("save", at(below_a_file)).find("Could not create snapshot file"), std::string::npos);
}

TEST(SecretsPlugin, UnreadableFileIsAnInputOutputError)
{
    TempDir dir;
    Page page;
    // The system's own error text comes through when the path is a folder.
    EXPECT_NE(page.fails("initialize", at(dir.path().string(), { { "password", "pw" } })).find("Is a directory"),
        std::string::npos);
}

TEST(SecretsPlugin, FailedSaveKeepsChangesForTheNextSave)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    page.ok("create_client", for_client(path));
    page.ok("save_store_record", for_client(path, { { "key", "k" }, { "value", bytes_json("v") } }));
    // Turns the vault path into a non-empty folder, so writing the new file over it fails.
    std::filesystem::create_directories(std::filesystem::path(path) / "blocker");
    EXPECT_NE(page.fails("save", at(path)).find("could not replace"), std::string::npos);
    std::filesystem::remove_all(path);
    page.ok("save", at(path));
    // The change made before the failed save is still written by the next one.
    EXPECT_EQ(read_state(path).clients.begin()->second.store.entries.size(), 1u);
}

TEST(SecretsPlugin, ConcurrentCommandsOnSeveralClients)
{
    TempDir dir;
    auto const path = dir.file("norvane-vault.hold");
    Page page;
    page.ok("initialize", at(path, { { "password", "pw" } }));
    std::vector<std::thread> threads;
    // Four threads, each with its own client, write 50 records and save at i = 0 and i = 25,
    // overlapping with each other's commands.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::string const client = "client-" + std::to_string(t);
            page.ok("create_client", at(path, { { "client", client } }));
            for (int i = 0; i < 50; ++i) {
                page.ok("save_store_record",
                    at(path, { { "client", client }, { "key", std::to_string(i) }, { "value", bytes_json(client) } }));
                page.ok("get_store_record", at(path, { { "client", client }, { "key", std::to_string(i) } }));
                if (i % 25 == 0)
                    page.ok("save", at(path));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    page.ok("save", at(path));
    auto const state = read_state(path);
    ASSERT_EQ(state.clients.size(), 4u);
    // Every record of every client must be in the final file, none lost to a concurrent save.
    for (auto const& [id, client] : state.clients)
        EXPECT_EQ(client.store.entries.size(), 50u);
}

// Counts how many key derivations run at the same moment; each lingers so that overlaps show.
std::atomic<int> derivations_running { 0 };
std::atomic<int> most_at_once { 0 };

// Raises most_at_once to the current count. When compare_exchange_weak fails it reloads seen, so
// the loop stops once seen is at least now. The 20 ms sleep keeps each derivation running long
// enough for any overlap to be counted.
void derivation_started()
{
    int const now = ++derivations_running;
    int seen = most_at_once.load();
    while (now > seen && !most_at_once.compare_exchange_weak(seen, now)) { }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --derivations_running;
}

// The password hash for Page, counted before it runs.
Result<SecretBytes> watched_hash(std::string_view password)
{
    derivation_started();
    return testing::fast_hash(password);
}

// The scrypt function for the vault options, counted in the same way as the password hash.
bool watched_scrypt(std::span<std::uint8_t const> passphrase, std::span<std::uint8_t const> salt, int log_n,
    std::span<std::uint8_t, 32> out)
{
    derivation_started();
    return testing::fake_scrypt(passphrase, salt, log_n, out);
}

TEST(SecretsPlugin, KeyDerivationsRunOneAtATime)
{
    TempDir dir;
    // Both the password hash and the file-encryption scrypt are watched, so overlap between either
    // kind is counted.
    Page page(VaultOptions { testing::TEST_WORK_FACTOR, watched_scrypt }, watched_hash);
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.file("vault-" + std::to_string(i) + ".hold"));
        page.ok("initialize", at(paths.back(), { { "password", "pw" } }));
        page.ok("save", at(paths.back()));
    }
    // Reset after the sequential setup, so the peak covers only the threaded phase.
    most_at_once = 0;
    std::vector<std::thread> threads;
    for (auto const& path : paths) {
        threads.emplace_back([&page, path] {
            // initialize derives the key, then reads the file (scrypt); save runs scrypt again.
            page.ok("initialize", at(path, { { "password", "pw" } }));
            page.ok("save", at(path));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four threads each initialize and save, yet no two derivations ever ran at the same moment.
    EXPECT_EQ(most_at_once, 1);
}

}
}
