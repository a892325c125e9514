/*
 * Tests the download helpers. safe_download_name reduces a suggested name to a single name inside
 * the downloads folder. reserve_download_file creates the folder if needed and takes an unused
 * name in it. unbroken_paths joins the parts of a path with word joiners. The reservation fixture
 * works in a folder named after the process id and the test, which is removed before and after
 * each test.
 */
#include "shell/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using norvane::shell::reserve_download_file;
using norvane::shell::safe_download_name;

namespace {

struct NameCase {
    std::string suggested;
    std::string expected;
};

class SafeDownloadName : public testing::TestWithParam<NameCase> { };

TEST_P(SafeDownloadName, KeepsTheFileInsideTheFolder)
{
    EXPECT_EQ(safe_download_name(GetParam().suggested), GetParam().expected);
}

// Only the part after the last "/" or "\\" is kept, and leading dots are dropped. Tabs and line
// breaks become "_". A name with nothing usable left becomes "download".
INSTANTIATE_TEST_SUITE_P(Names, SafeDownloadName,
    testing::Values(NameCase { "tasks.csv", "tasks.csv" }, NameCase { "Сделки 2026.csv", "Сделки 2026.csv" },
        NameCase { "../../.bashrc", "bashrc" }, NameCase { "/etc/passwd", "passwd" },
        NameCase { "a\\b\\c.csv", "c.csv" }, NameCase { "..", "download" }, NameCase { "", "download" },
        NameCase { "  .  ", "download" }, NameCase { "line\nbreak\t.csv", "line_break_.csv" },
        NameCase { "dir/", "download" }));

TEST(SafeDownloadName, LongNamesKeepTheirExtensionAndWholeCharacters)
{
    std::string stem;
    // 200 two-byte letters plus ".csv" come to 404 bytes, over the 255-byte limit. The shortened
    // name must keep ".csv" and must not cut a letter in half.
    for (int i = 0; i < 200; ++i)
        stem += "я"; // two bytes each
    std::string name = safe_download_name(stem + ".csv");
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with("я.csv")) << name;
}

class ReserveDownloadFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder name, so the fixture's tests never share files.
        m_root = fs::temp_directory_path() / ("norvane-downloads-" + std::to_string(::getpid()) + "-"
                     + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::string read(fs::path const& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
};

TEST_F(ReserveDownloadFile, NumbersTakenNamesAndNeverTouchEarlierFiles)
{
    fs::path folder = m_root / "Загрузки";
    auto first = reserve_download_file(folder.string(), "tasks.csv", 022);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first.value(), (folder / "tasks.csv").string()) << "the folder is made when missing";
    std::ofstream(first.value()) << "earlier export";

    // Nothing is written to the second name before the third call, yet the third gets "(2)", which
    // shows that reserving a name already takes it.
    auto second = reserve_download_file(folder.string(), "tasks.csv", 022);
    auto third = reserve_download_file(folder.string(), "tasks.csv", 022);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second.value(), (folder / "tasks (1).csv").string());
    EXPECT_EQ(third.value(), (folder / "tasks (2).csv").string());
    EXPECT_EQ(read(folder / "tasks.csv"), "earlier export");

    // Without an extension the number goes at the end: "tasks (1)".
    auto bare = reserve_download_file(folder.string(), "tasks", 022);
    auto again = reserve_download_file(folder.string(), "tasks", 022);
    ASSERT_TRUE(bare && again);
    EXPECT_EQ(again.value(), (folder / "tasks (1)").string());
}

TEST_F(ReserveDownloadFile, AnUnusableFolderIsAnError)
{
    fs::create_directories(m_root);
    std::ofstream(m_root / "file") << "x";
    // A path below a regular file cannot become a folder, so the reservation fails with the code
    // "download-folder".
    auto reserved = reserve_download_file((m_root / "file" / "sub").string(), "tasks.csv", 022);
    ASSERT_FALSE(reserved);
    EXPECT_EQ(reserved.error().code, "download-folder");
}

}

TEST(DownloadNotice, APathWrapsOnlyAsAWhole)
{
    // A U+2060 word joiner goes after each "/" inside a path, so a line can break only around the
    // path as a whole. Text without a path comes back unchanged.
    std::string const joiner = "\u2060";
    EXPECT_EQ(norvane::shell::unbroken_paths("Файл «a.csv» сохранён в папку «/home/u/Загрузки»"),
        "Файл «a.csv» сохранён в папку «/" + joiner + "home/" + joiner + "u/" + joiner + "Загрузки»");
    EXPECT_EQ(norvane::shell::unbroken_paths("Не удалось сохранить файл «a.csv»"), "Не удалось сохранить файл «a.csv»");
}
