/*
 * Tests the vault file format and the file helpers beneath it. They cover encoding and decoding a
 * snapshot, the error code and message for each kind of bad file, the work-factor bound, atomic
 * replacement, and bounded reads of regular files only. A one-entry snapshot and a fixed 32-byte
 * key are the common input, and TempDir gives each file test its own directory, which is removed
 * afterwards.
 */
#include "test_support.h"

#include "vault/age.h"
#include "vault/lz4_block.h"
#include "vault/vault_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvane::vault {
namespace {

using testing::bytes_of;
using testing::TEST_WORK_FACTOR;

// A fixed vault key; the wrong-key case uses a key that differs from it in every byte.
std::vector<std::uint8_t> const KEY(32, 0x42);

SnapshotState one_entry_state()
{
    ClientState client;
    client.store.created = TimeValue { 1700000000, 0 };
    client.store.entries[plain_bytes(as_bytes("norvane.desktop.token"))] = StoreEntry { plain_bytes(as_bytes("tok")), std::nullopt };
    SnapshotState state;
    state.clients[client_id_of(as_bytes("norvane"))] = client;
    return state;
}

// Builds a vault file by hand: the magic and version bytes, then an age envelope around any
// plaintext. This skips encode_vault_file's compression and size checks, so tests can place
// malformed LZ4 or state data behind a valid encryption layer and reach decode's later stages.
std::vector<std::uint8_t> envelope_of(std::span<std::uint8_t const> plaintext, int work_factor = TEST_WORK_FACTOR,
    ScryptFn scrypt = scrypt_sodium)
{
    // Version 3 is stored low byte first, so the two version bytes are 3 and 0.
    std::vector<std::uint8_t> file = { 'P', 'A', 'R', 'T', 'I', 3, 0 };
    auto age = age_encrypt(KEY, plaintext, work_factor, scrypt).value();
    file.insert(file.end(), age.begin(), age.end());
    return file;
}

TEST(VaultFile, HasTheMagicVersionAndPredictedSize)
{
    auto file = encode_vault_file(KEY, one_entry_state(), TEST_WORK_FACTOR);
    ASSERT_TRUE(file);
    auto const& bytes = file.value();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), std::string("PARTI\x03\x00", 7));
    std::size_t const compressed = lz4_compress_block(serialize_state(one_entry_state())).value().size();
    // The 7 counts the five magic letters and the two version bytes; the rest is the envelope
    // around the compressed state.
    EXPECT_EQ(bytes.size(), 7 + 150 + 16 + compressed + 16);

    auto back = decode_vault_file(KEY, bytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(back.value() == one_entry_state());
}

TEST(VaultFile, RefusesBadFilesWithTheMatchingFailure)
{
    auto const good = encode_vault_file(KEY, one_entry_state(), TEST_WORK_FACTOR).value();
    // Copies the good file and applies one change, so each case differs from a valid file in a
    // single way.
    auto with = [&](auto change) {
        auto bytes = good;
        change(bytes);
        return bytes;
    };
    std::vector<std::uint8_t> const other_key(32, 0x43);
    struct Case {
        char const* name;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> key;
        char const* code;
        char const* text;
    };
    // Each case names the expected error code and a piece of its message. The 172-byte and
    // 173-byte cases bracket the minimum size: the shorter file is refused before decryption, and
    // the longer one fails inside it. Setting byte 6 to 1 makes the little-endian version 3 + 1 ×
    // 256 = 259.
    Case const cases[] = {
        { "172 bytes", with([](auto& b) { b.resize(172); }), KEY, "invalid_file", "invalid vault file" },
        { "empty", {}, KEY, "invalid_file", "invalid vault file" },
        { "wrong magic", with([](auto& b) { b[0] = 'p'; }), KEY, "invalid_file", "invalid vault file" },
        { "version 4", with([](auto& b) { b[5] = 4; }), KEY, "version", "expected 3, found 4" },
        { "version 0x0103", with([](auto& b) { b[6] = 1; }), KEY, "version", "expected 3, found 259" },
        { "173 bytes of a cut file", with([](auto& b) { b.resize(173); }), KEY, "decrypt", "decrypt" },
        { "wrong key", good, other_key, "decrypt", "wrong passphrase" },
        { "damaged header", with([](auto& b) { b[120] ^= 0x01; }), KEY, "decrypt", "decrypt" },
        { "damaged chunk", with([](auto& b) { b[b.size() - 20] ^= 0x80; }), KEY, "decrypt", "failed authentication" },
        { "LZ4 offset 0", envelope_of(std::vector<std::uint8_t> { 0x10, 'a', 0x00, 0x00, 0x00 }), KEY, "decode", "Invalid Duplicate" },
        { "LZ4 cut short", envelope_of(std::vector<std::uint8_t> { 0xf0 }), KEY, "decode", "unexpected end" },
        { "truncated state", envelope_of(lz4_compress_block(std::vector<std::uint8_t>(12, 1)).value()), KEY, "decode", "end of input" },
    };
    // Every case must fail, and the message is matched only on the named piece, since
    // decode_vault_file wraps the inner error's message in its own text.
    for (auto const& c : cases) {
        auto result = decode_vault_file(c.key, c.file);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name;
        EXPECT_NE(result.error().message.find(c.text), std::string::npos) << c.name << ": " << result.error().message;
    }
}

TEST(VaultFile, AcceptsWorkFactorsUpTo23Only)
{
    auto const plain = lz4_compress_block(serialize_state(one_entry_state())).value();
    // fake_scrypt keeps files at factors 23 and 24 cheap to build and to read.
    auto const at_23 = envelope_of(plain, 23, testing::fake_scrypt);
    auto const at_24 = envelope_of(plain, 24, testing::fake_scrypt);
    EXPECT_TRUE(decode_vault_file(KEY, at_23, MAX_READ_WORK_FACTOR, testing::fake_scrypt));
    // Reset so that the count covers only the refused read.
    testing::fake_scrypt_calls = 0;
    auto refused = decode_vault_file(KEY, at_24, MAX_READ_WORK_FACTOR, testing::fake_scrypt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "decrypt");
    EXPECT_NE(refused.error().message.find("24"), std::string::npos);
    // No derivation ran: factor 24 is refused from the header before any scrypt call.
    EXPECT_EQ(testing::fake_scrypt_calls, 0);
}

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporaryFile)
{
    testing::TempDir dir;
    auto const target = dir.file("norvane-vault.hold");
    ASSERT_TRUE(write_file_atomically(target, bytes_of("old")));
    ASSERT_TRUE(write_file_atomically(target, bytes_of("new")));
    EXPECT_EQ(testing::read_file(target), bytes_of("new"));
    // Only the target is left in the directory, because the temporary file was renamed onto it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // Permissions are exactly owner read and write, which comes from the 0600 mode of the
    // temporary file.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(AtomicWrite, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile)
{
    testing::TempDir dir;
    auto const target = dir.file("occupied");
    // A non-empty directory at the target makes rename fail, which drives the failure path after a
    // successful write and fsync.
    std::filesystem::create_directories(std::filesystem::path(target) / "inside");
    auto result = write_file_atomically(target, bytes_of("data"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "io");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(target) / "inside"));
    // The temporary file was unlinked, so only the occupying directory remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicWrite, FailedWriteKeepsTheEarlierFile)
{
    testing::TempDir dir;
    auto const target = dir.file("norvane-vault.hold");
    ASSERT_TRUE(write_file_atomically(target, bytes_of("earlier")));
    // A file size limit makes the write itself fail, also for root.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child process so that it cannot affect the test process or later
    // tests.
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit of 100 bytes lies below the 1000 bytes written, so write_all stops partway and
        // the next write fails.
        rlimit limit { 100, 100 };
        setrlimit(RLIMIT_FSIZE, &limit);
        auto result = write_file_atomically(target, std::vector<std::uint8_t>(1000, 'x'));
        // _exit reports the outcome through the exit status without running the test framework's
        // exit handlers in the copied process.
        _exit(!result && result.error().code == "io" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The earlier contents survive, and the temporary file is gone.
    EXPECT_EQ(testing::read_file(target), bytes_of("earlier"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReadWholeFile, ReadsOnlyRegularFilesUpToTheLimit)
{
    testing::TempDir dir;
    auto const fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto const at_limit = dir.file("at-limit");
    auto const above = dir.file("above");
    // The two files bracket MAX_VAULT_FILE_SIZE, the default limit of read_whole_file.
    testing::write_file(at_limit, std::vector<std::uint8_t>(MAX_VAULT_FILE_SIZE, 'x'));
    testing::write_file(above, std::vector<std::uint8_t>(MAX_VAULT_FILE_SIZE + 1, 'x'));
    struct Case {
        std::string path;
        char const* code; // nullptr: read
    };
    Case const cases[] = {
        { at_limit, nullptr },
        { above, "too_large" },
        { "/dev/zero", "not_regular" }, // endless
        { fifo, "not_regular" },        // would block without a writer
        { dir.path().string(), "not_regular" },
        { dir.file("missing"), "not_found" },
    };
    for (auto const& c : cases) {
        auto read = read_whole_file(c.path);
        if (!c.code) {
            ASSERT_TRUE(read) << c.path << ": " << read.error().message;
            EXPECT_EQ(read.value().size(), MAX_VAULT_FILE_SIZE);
        } else {
            ASSERT_FALSE(read) << c.path;
            EXPECT_EQ(read.error().code, c.code) << c.path;
        }
    }
}

TEST(VaultFile, AStateTheReaderWouldRefuseIsNotWritten)
{
    SnapshotState state = one_entry_state();
    std::vector<std::uint8_t> noise(2 * MAX_VAULT_FILE_SIZE);
    random_bytes(noise); // incompressible: the file would pass the size limit
    state.clients.begin()->second.store.entries[plain_bytes(as_bytes("big"))] = StoreEntry { plain_bytes(noise), std::nullopt };
    // encode_vault_file must refuse before producing a file that the reader's size limit would
    // reject; the code is too_large whichever of its two size checks catches it.
    auto file = encode_vault_file(KEY, state, TEST_WORK_FACTOR);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().code, "too_large");
}

}
}
