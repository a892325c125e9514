/*
 * Checks that desktop_launcher starts a URL's handler with the umask the user had, not the host's
 * narrowed one. The fixture builds private XDG data and config folders in which a probe script is
 * the only handler of a custom scheme. It sets the process umask to 077 and restores the old one
 * afterwards. The probe writes its umask to a file named after the URL's text after the colon, and
 * the test polls for that file.
 */
#include "opener/opener_plugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace norvane;

namespace {

constexpr char const* SCHEME = "x-norvane-umask-probe";

// A desktop whose only handler of the probe scheme writes the umask it was started with beside itself.
class DesktopLauncher : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("norvane-launcher-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "data/applications");
        fs::create_directories(m_root / "config");
        // The file name comes from the second colon-separated field of the URL, so
        // "x-norvane-umask-probe:usual" writes umask-usual.
        std::ofstream(m_root / "probe.sh") << "#!/bin/sh\numask > \"$(dirname \"$0\")/umask-$(echo \"$1\" | cut -d: -f2)\"\n";
        // The script must be executable, since the desktop entry's Exec line starts it directly.
        fs::permissions(m_root / "probe.sh", fs::perms(0755), fs::perm_options::replace);
        std::ofstream(m_root / "data/applications/norvane-umask-probe.desktop")
            << "[Desktop Entry]\nType=Application\nName=Umask probe\nExec=" << (m_root / "probe.sh").string()
            << " %u\nMimeType=x-scheme-handler/" << SCHEME << ";\n";
        std::ofstream(m_root / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/" << SCHEME << "=norvane-umask-probe.desktop\n";
        // GIO reads these when it first looks for handlers, which no earlier step of this process did.
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_root / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_root / "none").c_str(), 1);
        // The umask in force before is kept so TearDown can restore it for later tests.
        m_umask = ::umask(077);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        fs::remove_all(m_root);
    }

    std::string reported(std::string const& name) const
    {
        fs::path file = m_root / ("umask-" + name);
        // The handler runs on its own; a loaded machine may take a while to start it.
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            std::ifstream in(file);
            std::string line;
            if (std::getline(in, line) && !line.empty())
                return line;
        }
        return "(no answer)";
    }

    fs::path m_root;
    mode_t m_umask = 022;
};

}

TEST_F(DesktopLauncher, AStartedHandlerGetsTheUsersUmaskNotTheHosts)
{
    struct Case {
        std::optional<mode_t> user;
        std::string name;
        std::string expected;
    };
    // With no known user umask, the handler inherits the host's 077, which the probe reports as
    // "0077".
    for (Case const& c : { Case { 022, "usual", "0022" }, Case { 002, "group", "0002" },
             Case { std::nullopt, "unknown", "0077" } }) {
        opener::UrlLauncher launch = opener::desktop_launcher([&] { return c.user; });
        Status opened = launch(std::string(SCHEME) + ":" + c.name);
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(reported(c.name), c.expected) << c.name;
    }
    // Reading the umask means setting it, so setting 077 and getting 077 back shows the launcher
    // left the host's umask narrow after each start.
    mode_t const now = ::umask(077);
    EXPECT_EQ(now, mode_t(077)) << "the host's own umask stays narrow";
}

TEST_F(DesktopLauncher, AUrlWithoutHandlerIsAFailure)
{
    // A scheme with no handler registered must make the launcher return a failure.
    Status opened = opener::desktop_launcher([] { return std::optional<mode_t>(022); })("x-norvane-nothing:here");
    EXPECT_FALSE(opened);
}
