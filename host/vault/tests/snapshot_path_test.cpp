/*
 * Checks that a plugin confined to an application data folder refuses hostile snapshot paths
 * without creating, changing or touching anything. Hostile paths include paths outside the folder,
 * paths through .. or symlinks, devices, FIFOs, folders, relative paths and oversized files. The
 * file tree is recorded with lstat before and after each attempt, and the records are compared. A
 * second test shows that the application's own path works on a first start, even when that path
 * runs through a symlinked home folder and the data folder does not exist yet.
 */
#include "test_support.h"

#include "vault/secrets_plugin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace norvane::vault {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;

// Fast test options, limited to snapshot paths inside folder.
VaultOptions confined(fs::path const& folder)
{
    VaultOptions options = testing::fast_options();
    options.confined_to = folder;
    return options;
}

// Everything below `root` as the file system has it, links not followed.
std::map<std::string, std::string> tree(fs::path const& root)
{
    std::map<std::string, std::string> entries;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        entries[entry.path().string()] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " "
            + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
    return entries;
}

std::string failure(bridge::Plugin& plugin, std::string_view command, json const& args)
{
    auto answer = plugin.invoke(command, args);
    // An unknown command and a success both count as no failure.
    if (!answer || answer->ok())
        return "(no failure)";
    return answer->error().message;
}

TEST(SnapshotPath, HostilePathsAreRefusedWithoutTouchingAnything)
{
    TempDir dir;
    fs::path const folder = dir.path() / "data" / "ru.norvane.crm";
    fs::path const outside = dir.path() / "outside";
    fs::create_directories(folder / "folder.hold");
    fs::create_directories(outside);
    testing::write_file((outside / "victim.hold").string(), testing::bytes_of("keep"));
    fs::create_directory_symlink(outside, folder / "linked");
    fs::create_symlink("/dev/zero", folder / "zero.hold");
    ASSERT_EQ(::mkfifo((folder / "pipe.hold").c_str(), 0600), 0);
    // One byte over MAX_VAULT_FILE_SIZE.
    testing::write_file((folder / "big.hold").string(), std::vector<std::uint8_t>(MAX_VAULT_FILE_SIZE + 1, 'P'));

    struct Case {
        char const* name;
        std::string path;
        char const* reason;
    };
    Case const cases[] = {
        { "a file outside the folder", (outside / "victim.hold").string(), "outside the application data folder" },
        { "a new folder outside", (outside / "new" / "v.hold").string(), "outside the application data folder" },
        { "out through ..", (folder / ".." / ".." / "outside" / "victim.hold").string(), "outside" },
        { ".. below a folder not made yet", (folder / "sub" / ".." / ".." / "new" / "v.hold").string(), "outside" },
        { "a symlinked folder", (folder / "linked" / "victim.hold").string(), "outside" },
        { "a new folder behind a symlink", (folder / "linked" / "new" / "v.hold").string(), "outside" },
        { "/dev/zero", "/dev/zero", "outside" },
        { "a link to /dev/zero inside", (folder / "zero.hold").string(), "not a regular file" },
        { "a FIFO", (folder / "pipe.hold").string(), "not a regular file" },
        { "a folder", (folder / "folder.hold").string(), "not a regular file" },
        { "a folder by ..", (folder / "folder.hold" / "..").string(), "names a folder" },
        { "a relative path", "norvane-vault.hold", "not an absolute path" },
        { "an oversized file", (folder / "big.hold").string(), "larger than 1048576 bytes" },
    };
    auto const before = tree(dir.path());
    for (auto const& c : cases) {
        // A fresh plugin for each case, so no earlier successful initialize can leave a vault
        // open.
        auto plugin = make_secrets_plugin(testing::fast_hash, confined(folder));
        EXPECT_NE(failure(*plugin, "initialize", { { "snapshotPath", c.path }, { "password", "pw" } }).find(c.reason),
            std::string::npos)
            << c.name;
        // After the refused initialize, save and create_client must also fail; neither may write
        // through the hostile path.
        for (char const* command : { "save", "create_client" })
            EXPECT_NE(failure(*plugin, command, { { "snapshotPath", c.path }, { "client", "norvane" } }), "(no failure)")
                << c.name << " " << command;
        // The whole tree, including the outside victim file, must be exactly as it was before.
        EXPECT_EQ(tree(dir.path()), before) << c.name;
    }
}

TEST(SnapshotPath, TheApplicationsOwnPathWorksFromTheFirstStart)
{
    TempDir dir;
    // The folder does not exist yet, and the page reaches it through a linked home folder.
    fs::create_directories(dir.path() / "home");
    // The confined folder is named through home-link, so checks against the folder must accept the
    // link it runs through.
    fs::create_directory_symlink(dir.path() / "home", dir.path() / "home-link");
    fs::path const folder = dir.path() / "home-link" / ".local" / "share" / "ru.norvane.crm";
    std::string const path = (folder / "norvane-vault.hold").string();
    json const at = { { "snapshotPath", path } };
    json const client = { { "snapshotPath", path }, { "client", "norvane" }, { "key", "k" } };

    auto first = make_secrets_plugin(testing::fast_hash, confined(folder));
    EXPECT_TRUE(first->invoke("initialize", { { "snapshotPath", path }, { "password", "pw" } })->ok());
    EXPECT_TRUE(first->invoke("create_client", client)->ok());
    json stored = client;
    stored["value"] = { 1, 2, 3 };
    EXPECT_TRUE(first->invoke("save_store_record", stored)->ok());
    auto saved = first->invoke("save", at);
    ASSERT_TRUE(saved->ok()) << saved->error().message;
    // save created the missing folders, and the file ends up under the real home folder.
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "home" / ".local" / "share" / "ru.norvane.crm" / "norvane-vault.hold"));

    auto second = make_secrets_plugin(testing::fast_hash, confined(folder));
    EXPECT_TRUE(second->invoke("initialize", { { "snapshotPath", path }, { "password", "pw" } })->ok());
    EXPECT_TRUE(second->invoke("load_client", client)->ok());
    EXPECT_EQ(second->invoke("get_store_record", client)->value(), json({ 1, 2, 3 }));
}

}
}
