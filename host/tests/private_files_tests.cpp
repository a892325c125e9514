/*
 * Checks how the host keeps its data private and gives downloads back to the user.
 * keep_new_files_private sets a mask under which new files come out 0600 and folders 0700, and
 * returns the user's previous umask. make_private_folder creates or narrows a folder tree to
 * owner-only modes. Downloads are reserved and handed back with the modes the user's own umask
 * would give. The fixture fixes umask 022 and a fresh folder for each test, and restores both
 * afterwards.
 */
#include "shell/downloads.h"
#include "shell/private_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace norvane::shell;

namespace {

// Returns the permission bits together with setuid, setgid and sticky. lstat reports on a link
// itself, not on its target.
mode_t mode_of(fs::path const& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Writes a small file, then sets its mode exactly, whatever the umask is.
void write_file(fs::path const& path, mode_t mode)
{
    std::ofstream(path) << "row";
    fs::permissions(path, fs::perms(mode), fs::perm_options::replace);
}

class PrivateFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // umask returns the previous mask, which is kept for TearDown.
        m_umask = ::umask(022);
        // The process id and the test name keep parallel runs and separate tests apart. Any
        // leftover folder from an earlier run is removed first.
        m_root = fs::temp_directory_path() / ("norvane-private-" + std::to_string(::getpid()) + "-"
                     + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        fs::remove_all(m_root);
    }

    mode_t m_umask = 022;
    fs::path m_root;
};

TEST_F(PrivateFiles, NewFoldersAreTheUsersAloneAndSoIsWhatIsMadeInThem)
{
    mode_t user_umask = keep_new_files_private();
    EXPECT_EQ(user_umask, mode_t(022)) << "the user's own umask is handed back";
    fs::path data = m_root / "share" / "ru.norvane.crm";
    ASSERT_TRUE(make_private_folder(data, user_umask));
    ASSERT_TRUE(make_private_folder(data / "webview", user_umask));
    // The share folder above is created under the user's 022, so it is 0755. Only the named folder
    // and those made below it become 0700.
    EXPECT_EQ(mode_of(m_root / "share"), mode_t(0755)) << "a folder above the host's own keeps the user's mode";
    EXPECT_EQ(mode_of(data), mode_t(0700));
    EXPECT_EQ(mode_of(data / "webview"), mode_t(0700));

    // What the web view makes there itself, under the umask it inherits.
    fs::create_directories(data / "webview" / "databases" / "indexeddb");
    // Folders and files the web view makes later inherit the private umask, so they come out 0700
    // and 0600 without further work.
    std::ofstream(data / "webview" / "databases" / "indexeddb" / "IndexedDB.sqlite3") << "e-mails";
    EXPECT_EQ(mode_of(data / "webview" / "databases"), mode_t(0700));
    EXPECT_EQ(mode_of(data / "webview" / "databases" / "indexeddb" / "IndexedDB.sqlite3"), mode_t(0600));
}

TEST_F(PrivateFiles, FoldersAndFilesAnEarlierVersionLeftOpenAreNarrowed)
{
    fs::path data = m_root / "ru.norvane.crm";
    fs::path storage = data / "webview" / "storage";
    fs::create_directories(storage);
    for (auto const& folder : { data, data / "webview", storage })
        fs::permissions(folder, fs::perms(0755), fs::perm_options::replace);
    write_file(data / "norvane-vault.hold", 0600);
    write_file(storage / "LocalStorage.sqlite3", 0644);
    write_file(storage / "journal", 0640);
    write_file(storage / "tool", 0755);
    // A link to a file of the user's elsewhere is not followed.
    write_file(m_root / "elsewhere.txt", 0644);
    fs::create_symlink(m_root / "elsewhere.txt", storage / "link");

    // Existing entries lose their group and other bits: 0644 and 0640 become 0600, and 0755
    // becomes 0700. The link's target outside keeps 0644 because links are not followed.
    ASSERT_TRUE(make_private_folder(data, keep_new_files_private()));
    struct Expected {
        fs::path path;
        mode_t mode;
    };
    for (auto const& [path, mode] : { Expected { data, 0700 }, Expected { data / "webview", 0700 }, Expected { storage, 0700 },
             Expected { data / "norvane-vault.hold", 0600 }, Expected { storage / "LocalStorage.sqlite3", 0600 },
             Expected { storage / "journal", 0600 }, Expected { storage / "tool", 0700 },
             Expected { m_root / "elsewhere.txt", 0644 } })
        EXPECT_EQ(mode_of(path), mode) << path;
}

TEST_F(PrivateFiles, ADownloadKeepsTheUsersUsualModeWhateverTheHostsUmask)
{
    // For each user umask the downloads folder gets 0777 masked by it and the reserved file 0666
    // masked by it. With 027, for example, that is 0750 and 0640.
    for (mode_t user_umask : { mode_t(022), mode_t(027), mode_t(002) }) {
        ::umask(user_umask);
        EXPECT_EQ(keep_new_files_private(), user_umask);
        fs::path folder = m_root / ("Downloads-" + std::to_string(user_umask));
        auto reserved = reserve_download_file(folder.string(), "deals.csv", user_umask);
        ASSERT_TRUE(reserved) << reserved.error().message;
        EXPECT_EQ(mode_of(folder), 0777 & ~user_umask) << "a downloads folder made for the user is the user's usual one";
        EXPECT_EQ(mode_of(reserved.value()), 0666 & ~user_umask);

        // The web view writes the file anew, under the host's umask, and the host hands it back.
        fs::path written = reserved.value() + ".wkdownload";
        std::ofstream(written) << "a;b\n";
        // The temporary file is created under the host's private umask, so it is 0600. After the
        // rename, give_user_file_mode restores 0666 masked by the user's umask.
        EXPECT_EQ(mode_of(written), mode_t(0600));
        fs::rename(written, reserved.value());
        ASSERT_TRUE(give_user_file_mode(reserved.value(), user_umask));
        EXPECT_EQ(mode_of(reserved.value()), 0666 & ~user_umask) << "user umask " << user_umask;
    }
}

TEST_F(PrivateFiles, AFolderThatCannotBeMadeIsAnError)
{
    // A regular file where a folder is needed makes creation fail, reported with the private-files
    // error code.
    write_file(m_root / "file", 0644);
    auto made = make_private_folder(m_root / "file" / "ru.norvane.crm", keep_new_files_private());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, "private-files");
}

}
