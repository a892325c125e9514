// Our age envelope against Debian's age tool, whose passphrase prompt needs a terminal.
#include "test_support.h"

#include "vault/age.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvane::vault {
namespace {

// Tests that need the age executable skip themselves when it is not installed at this fixed path.
bool have_age() { return ::access("/usr/bin/age", X_OK) == 0; }

// Runs age under a pseudo-terminal, answering every passphrase prompt; returns its exit status.
int run_age_with_passphrase(std::vector<std::string> args, std::string const& passphrase)
{
    int master = -1;
    // forkpty gives the child a pseudo-terminal as its controlling terminal, and the parent reads
    // and writes that terminal through master.
    pid_t const child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0)
        return -1;
    if (child == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("age"));
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv("/usr/bin/age", argv.data());
        // If execv returns, it has failed. _exit leaves the forked copy of the test process
        // without running its exit handlers, and 127 marks the failure.
        _exit(127);
    }
    std::string seen;
    std::size_t answered = 0;
    // Polling in 200 ms slices up to a 60 second deadline bounds how long a silent child can hold
    // the loop. A failed read or end of file ends the loop earlier.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd { master, POLLIN, 0 };
        if (poll(&fd, 1, 200) <= 0)
            continue;
        char buffer[512];
        ssize_t const got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break; // EIO: the child closed the terminal
        seen.append(buffer, static_cast<std::size_t>(got));
        // One answer per prompt ("Enter passphrase", "Confirm passphrase").
        std::size_t prompts = 0;
        // Prompts are recounted over everything read so far and only the new ones are answered. A
        // prompt split across two reads is therefore still answered exactly once.
        for (std::size_t at = seen.find("passphrase"); at != std::string::npos; at = seen.find("passphrase", at + 1))
            ++prompts;
        for (; answered < prompts; ++answered) {
            // A carriage return is what the terminal delivers as Enter.
            std::string const line = passphrase + "\r";
            if (write(master, line.data(), line.size()) < 0)
                break;
        }
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that did not exit normally reports -1, as does a failed forkpty, so both fail the
    // equal-to-zero assertions.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AgeInterop, AgeDecryptsWhatWeWrite)
{
    if (!have_age())
        GTEST_SKIP() << "age is not installed";
    testing::TempDir dir;
    // A passphrase with non-ASCII characters and spaces checks that both sides use the same raw
    // UTF-8 bytes.
    std::string const passphrase = "пароль с пробелами ✓";
    std::string const plain = "Привет, age!\n";
    auto file = age_encrypt(as_bytes(passphrase), as_bytes(plain), WRITE_WORK_FACTOR);
    ASSERT_TRUE(file);
    testing::write_file(dir.file("ours.age"), file.value());

    ASSERT_EQ(run_age_with_passphrase({ "-d", "-o", dir.file("out.txt"), dir.file("ours.age") }, passphrase), 0);
    EXPECT_EQ(testing::read_file(dir.file("out.txt")), testing::bytes_of(plain));
}

TEST(AgeInterop, WeDecryptWhatAgeWrites)
{
    if (!have_age())
        GTEST_SKIP() << "age is not installed";
    testing::TempDir dir;
    std::string const passphrase = "фраза-ключ ✓";
    // The 70,000 bytes follow a pattern of i % 251, so misplaced or repeated blocks would not
    // compare equal.
    std::vector<std::uint8_t> plain(70000);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>(i % 251);
    testing::write_file(dir.file("plain.bin"), plain);

    ASSERT_EQ(run_age_with_passphrase({ "-p", "-o", dir.file("theirs.age"), dir.file("plain.bin") }, passphrase), 0);
    auto back = age_decrypt(as_bytes(passphrase), testing::read_file(dir.file("theirs.age")), MAX_READ_WORK_FACTOR);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.value().begin(), back.value().end()));
}

}
}
