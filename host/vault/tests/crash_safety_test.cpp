// Kills a process at random moments while it saves the vault again and again; every time the file
// must open with a state that was saved completely.
#include "test_support.h"

#include "vault/vault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace norvane::vault {
namespace {

constexpr std::string_view CLIENT = "norvane";
constexpr std::string_view COUNTER = "counter";

// Saves counter = n, n + 1, ... until killed. Each state also carries a payload that spans several
// age chunks, so that a torn write would be visible.
[[noreturn]] void keep_saving(std::string const& path)
{
    VaultCollection vaults(testing::fast_hash, VaultOptions { 4, scrypt_sodium });
    if (!vaults.initialize(path, "pw"))
        _exit(3);
    if (!vaults.load_client(path, as_bytes(CLIENT)) && !vaults.create_client(path, as_bytes(CLIENT)))
        _exit(4);
    auto current = vaults.get_store_record(path, as_bytes(CLIENT), as_bytes(COUNTER));
    std::uint64_t n = current && current.value() ? std::stoull(std::string(current.value()->begin(), current.value()->end())) : 0;
    std::vector<std::uint8_t> payload(200000);
    while (true) {
        ++n;
        std::string const text = std::to_string(n);
        std::fill(payload.begin(), payload.end(), static_cast<std::uint8_t>(n));
        if (!vaults.save_store_record(path, as_bytes(CLIENT), as_bytes(COUNTER), as_bytes(text), std::nullopt)
            || !vaults.save_store_record(path, as_bytes(CLIENT), as_bytes("payload"), payload, std::nullopt)
            || !vaults.save(path))
            _exit(5);
    }
}

TEST(CrashSafety, FileAlwaysOpensWithACompleteState)
{
    testing::TempDir dir;
    auto const path = dir.file("data/norvane-vault.hold");
    std::mt19937 random(std::random_device {}());

    // How long one start and first save take here (sanitizers and a busy disk slow it a lot), so
    // that the kills land before, during and after saves alike.
    auto const started = std::chrono::steady_clock::now();
    pid_t const first = fork();
    ASSERT_GE(first, 0);
    if (first == 0)
        keep_saving(path);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        usleep(1000);
    auto const first_save = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(path)) << "the writer never saved";
    std::uniform_int_distribution<long> delay_us(0, std::max<long>(5'000, 3 * first_save.count()));

    std::uint64_t last = 0;
    int kills = 0;
    for (int round = 0; round < 60; ++round) {
        pid_t const child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            keep_saving(path);
        usleep(static_cast<useconds_t>(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
        ++kills;
        if (!std::filesystem::exists(path))
            continue; // killed before its first save

        VaultCollection reader(testing::fast_hash, VaultOptions { 4, scrypt_sodium });
        auto opened = reader.initialize(path, "pw");
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.error().message;
        ASSERT_TRUE(reader.load_client(path, as_bytes(CLIENT)));
        auto counter = reader.get_store_record(path, as_bytes(CLIENT), as_bytes(COUNTER));
        auto payload = reader.get_store_record(path, as_bytes(CLIENT), as_bytes("payload"));
        ASSERT_TRUE(counter && counter.value() && payload && payload.value());
        std::uint64_t const n = std::stoull(std::string(counter.value()->begin(), counter.value()->end()));
        EXPECT_GE(n, last) << "an older state came back";
        last = n;
        EXPECT_EQ(payload.value()->size(), 200000u);
        EXPECT_TRUE(std::all_of(payload.value()->begin(), payload.value()->end(),
            [&](std::uint8_t byte) { return byte == static_cast<std::uint8_t>(n); }))
            << "payload of another state";
    }
    EXPECT_EQ(kills, 60);
    EXPECT_GT(last, 0u) << "no save ever completed";
}

}
}
