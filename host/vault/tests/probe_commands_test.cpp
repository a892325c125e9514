/*
 * Tests the command-line vault probe by calling run_vault_probe in process, with stdin taken from
 * a string and stdout and stderr captured. Subcommands are tested for success output, and for exit
 * statuses on failure: 1 for a wrong password or a missing file, 2 for a malformed pair, an
 * unknown subcommand or missing arguments. A vault is written, then read back. age data is
 * encrypted and then decrypted through the streams.
 */
#include "test_support.h"

#include "vault/probe_commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace norvane::vault {
namespace {

struct Run {
    int status;
    std::string out;
    std::string err;
};

// Defaults to the fast hash and fast options so that tests that write vaults run quickly; pass
// ProbeOptions {} to get the real derivation.
Run probe(std::vector<std::string_view> args, std::string const& input = "", ProbeOptions const& options
    = ProbeOptions { testing::fast_hash, testing::fast_options() })
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int const status = run_vault_probe(args, in, out, err, options);
    return { status, out.str(), err.str() };
}

TEST(VaultProbe, KeyPrintsTheSaltAndTheDerivedKey)
{
    // Uses the real ProbeOptions, so the printed key must equal what hash_vault_password derives
    // for the same text, after the salt line.
    auto const run = probe({ "vault", "key", "correct horse battery" }, "", ProbeOptions {});
    ASSERT_EQ(run.status, 0) << run.err;
    auto const key = hash_vault_password("correct horse battery");
    EXPECT_EQ(run.out, "salt " + std::string(vault_salt()) + "\nkey " + to_hex(key.value().bytes()) + "\n");
}

TEST(VaultProbe, WriteThenReadListsEveryClient)
{
    testing::TempDir dir;
    auto const file = dir.file("sub/norvane-vault.hold");
    ASSERT_EQ(probe({ "vault", "write", file, "pw", "norvane", "b=hi", "a=" }).status, 0);
    ASSERT_EQ(probe({ "vault", "write", file, "pw", "other", "x=y=z" }).status, 0);
    ASSERT_EQ(probe({ "vault", "write", file, "pw", "norvane", "a=1" }).status, 0);

    auto const run = probe({ "vault", "read", file, "pw" });
    ASSERT_EQ(run.status, 0) << run.err;
    // The second write of "norvane" replaces a with "1", and the probe prints values as hex of
    // their bytes: "1" gives 31 and "hi" gives 6869. The literal pins the printed id of client
    // norvane.
    std::string const norvane = "client 4fddbba0e6b8fd1cb1b1a7963dbfb7b49af23fd5162dd9f0\n  a = 31\n  b = 6869\n";
    // "x=y=z" splits at the first '=', so key x holds "y=z", printed as 793d7a.
    std::string const other = "client " + to_hex(client_id_of(as_bytes("other"))) + "\n  x = 793d7a\n";
    // Clients are listed in ascending order of their lines, so the expected text is joined in
    // whichever order the two strings compare.
    EXPECT_EQ(run.out, norvane < other ? norvane + other : other + norvane);
}

TEST(VaultProbe, FailuresGiveTheErrorTextAndAStatus)
{
    testing::TempDir dir;
    auto const file = dir.file("norvane-vault.hold");
    ASSERT_EQ(probe({ "vault", "write", file, "pw", "norvane", "k=v" }).status, 0);
    auto const wrong = probe({ "vault", "read", file, "other" });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("decrypt"), std::string::npos);
    EXPECT_EQ(probe({ "vault", "write", file, "other", "norvane" }).status, 1);
    EXPECT_EQ(probe({ "vault", "read", dir.file("missing"), "pw" }).status, 1);
    EXPECT_EQ(probe({ "vault", "write", file, "pw", "norvane", "no-equals" }).status, 2);
    EXPECT_EQ(probe({ "vault", "frobnicate" }).status, 2);
    EXPECT_EQ(probe({ "age-encrypt" }).status, 2);
}

TEST(VaultProbe, AgeEncryptAndDecryptPipeStandardStreams)
{
    // The length 17 is given explicitly so that the embedded NUL and the 0xff byte stay in the
    // input.
    std::string const plain("line one\n\0binary\xff", 17);
    auto const encrypted = probe({ "age-encrypt", "фраза" }, plain);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_TRUE(encrypted.out.starts_with("age-encryption.org/v1\n-> scrypt "));
    auto const decrypted = probe({ "age-decrypt", "фраза" }, encrypted.out);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, plain);
    EXPECT_EQ(probe({ "age-decrypt", "wrong" }, encrypted.out).status, 1);
}

}
}
