// initialize of an existing vault file and save, against the bare Argon2id and scrypt runs with the
// same parameters in the same process; and the peak memory of initialize.
#include "vault/password_hash.h"
#include "vault/vault.h"

#include <argon2.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace norvane::vault;

namespace {

// One fixed password serves the vault and both raw derivations.
constexpr char const* PASSWORD = "norvane-bench-password-01";

double seconds(std::function<void()> const& run)
{
    auto const start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Any failed step prints its name and ends the process with status 1, so no figures are printed
// from a broken run.
void check(bool ok, char const* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_vault: %s failed\n", what);
        std::exit(1);
    }
}

// The bare Argon2id run: the vault's salt, 10 passes over 10,000 KiB in 2 lanes on one thread, 32
// bytes of output that are then discarded.
void raw_argon2id()
{
    std::uint8_t out[32];
    std::string const salt(vault_salt());
    argon2_context context {};
    context.out = out;
    context.outlen = 32;
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(PASSWORD));
    context.pwdlen = static_cast<std::uint32_t>(std::strlen(PASSWORD));
    context.salt = reinterpret_cast<std::uint8_t*>(const_cast<char*>(salt.data()));
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.t_cost = 10;
    context.m_cost = 10000;
    context.lanes = 2;
    context.threads = 1;
    context.version = ARGON2_VERSION_13;
    check(argon2_ctx(&context, Argon2_id) == ARGON2_OK, "argon2id");
}

void raw_scrypt()
{
    std::uint8_t out[32];
    std::uint8_t salt[44] = "age-encryption.org/v1/scrypt0123456789abcde";
    std::uint8_t key[32] = { 1 };
    // N = 2^19 = 524,288 with r = 8 and p = 1, deriving 32 bytes from the fixed key and salt.
    check(crypto_pwhash_scryptsalsa208sha256_ll(key, 32, salt, 44, std::uint64_t { 1 } << 19, 8, 1, out, 32) == 0, "scrypt");
}

// Takes the vector by value so sorting leaves the caller's list alone; with an even count it
// returns the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Peak resident memory of a child process that runs one operation, in MiB.
double peak_mib(std::function<void()> const& run)
{
    // The child runs the operation and leaves with _exit, skipping atexit handlers and stdio
    // flushing; the parent collects the child's resource usage through wait4.
    pid_t const child = fork();
    if (child == 0) {
        run();
        _exit(0);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "child");
    // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}

int main(int argc, char** argv)
{
    // Rounds come from the first argument, at least 1 (a non-number reads as 0 and becomes 1),
    // otherwise 5.
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    check(sodium_init() >= 0, "sodium_init");
    // The process id keeps concurrent runs apart; the whole directory is removed at the end.
    auto const dir = std::filesystem::temp_directory_path() / ("norvane-bench-vault-" + std::to_string(getpid()));
    std::string const path = (dir / "norvane-vault.hold").string();
    std::string const token(200, 't');
    std::string const user = R"({"id":"0f1e2d3c","name":"Анна Петрова","email":"anna@example.ru","role":"MANAGER"})";
    {
        // Builds a vault with one client and two records and saves it, so every timed initialize
        // opens an existing file; the block ends this collection before the rounds begin.
        VaultCollection vaults(hash_vault_password);
        check(vaults.initialize(path, PASSWORD).ok(), "first initialize");
        check(vaults.create_client(path, as_bytes("norvane")).ok(), "create_client");
        check(vaults.save_store_record(path, as_bytes("norvane"), as_bytes("norvane.desktop.token"), as_bytes(token), std::nullopt).ok(), "store");
        check(vaults.save_store_record(path, as_bytes("norvane"), as_bytes("norvane.desktop.user"), as_bytes(user), std::nullopt).ok(), "store");
        check(vaults.save(path).ok(), "first save");
    }

    std::vector<double> argon2, scrypt, initialize, save;
    for (int round = 0; round < rounds; ++round) {
        argon2.push_back(seconds(raw_argon2id));
        scrypt.push_back(seconds(raw_scrypt));
        // A new collection each round, so every round's initialize starts from a collection that
        // has opened nothing yet.
        VaultCollection vaults(hash_vault_password);
        initialize.push_back(seconds([&] { check(vaults.initialize(path, PASSWORD).ok(), "initialize"); }));
        check(vaults.load_client(path, as_bytes("norvane")).ok(), "load_client");
        // The token record gets the round number appended, so each timed save has a changed record
        // to write.
        check(vaults.save_store_record(path, as_bytes("norvane"), as_bytes("norvane.desktop.token"),
                  as_bytes(token + std::to_string(round)), std::nullopt)
                  .ok(),
            "store");
        save.push_back(seconds([&] { check(vaults.save(path).ok(), "save"); }));
    }

    double const a = median(argon2), s = median(scrypt), i = median(initialize), w = median(save);
    std::printf("vault benchmark: %d rounds, medians, file %ju bytes\n", rounds,
        static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    std::printf("  raw Argon2id (10 passes, 10,000 KiB, 2 lanes)  %8.3f s\n", a);
    std::printf("  raw scrypt (N = 2^19, r = 8, p = 1)            %8.3f s\n", s);
    // Ratio example: initialize at 2.2 s against 1.0 s of Argon2id and 1.2 s of scrypt gives 1.0.
    std::printf("  initialize of the existing file                 %8.3f s   ratio to Argon2id + scrypt  %.3f\n", i, i / (a + s));
    std::printf("  save                                            %8.3f s   ratio to scrypt             %.3f\n", w, w / s);

    // Each peak is measured the same way in its own child, so the vault figure and the raw one can
    // be compared.
    double const peak_initialize = peak_mib([&] {
        VaultCollection vaults(hash_vault_password);
        check(vaults.initialize(path, PASSWORD).ok(), "initialize");
    });
    double const peak_raw = peak_mib([] {
        raw_argon2id();
        raw_scrypt();
    });
    std::printf("  peak memory of initialize                       %8.1f MiB (raw Argon2id + scrypt: %.1f MiB)\n",
        peak_initialize, peak_raw);

    std::filesystem::remove_all(dir);
    return 0;
}
