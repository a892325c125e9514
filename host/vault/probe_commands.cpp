/*
 * Command-line probes for the vault. "vault key" prints the derived key. "vault write" opens or
 * creates a vault file through VaultCollection and stores KEY=VALUE pairs for a client. "vault
 * read" decrypts a file and lists each client's entries, and age-encrypt/age-decrypt pass standard
 * input through the age layer to standard output. run_vault_probe is the single dispatcher; the
 * three *_probe_command entry points put their own name in front of the arguments and call it with
 * the process streams. ProbeOptions supplies the password hash and vault settings; failures print
 * the Error's message with status 1, malformed commands the usage with 2.
 */
#include "vault/probe_commands.h"

#include "vault/age.h"

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace norvane::vault {

namespace {

constexpr std::string_view USAGE = "usage:\n"
                                   "  vault key PASSWORD\n"
                                   "  vault write FILE PASSWORD CLIENT [KEY=VALUE ...]\n"
                                   "  vault read FILE PASSWORD\n"
                                   "  age-encrypt PASSPHRASE   (standard input to standard output)\n"
                                   "  age-decrypt PASSPHRASE   (standard input to standard output)\n";

// Status 2 marks a usage error, apart from 1 for an operation that failed.
int usage(std::ostream& err)
{
    err << USAGE;
    return 2;
}

int failed(std::ostream& err, Error const& error)
{
    err << error.message << "\n";
    return 1;
}

// Reads the stream to its end; istreambuf_iterator takes every byte, whitespace included.
std::vector<std::uint8_t> read_all(std::istream& in)
{
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(std::ostream& out, std::span<std::uint8_t const> bytes)
{
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Prints the build's salt and the hex key so a derivation can be compared by hand.
int vault_key(std::string_view password, std::ostream& out, std::ostream& err, ProbeOptions const& options)
{
    auto key = options.hash(password);
    if (!key)
        return failed(err, key.error());
    out << "salt " << vault_salt() << "\nkey " << to_hex(key.value().bytes()) << "\n";
    return 0;
}

// args holds FILE, PASSWORD, CLIENT, then zero or more KEY=VALUE; run_vault_probe has already
// checked that there are at least three. The client id is the CLIENT text's bytes.
int vault_write(std::span<std::string_view const> args, std::ostream& out, std::ostream& err, ProbeOptions const& options)
{
    std::string const file(args[0]);
    auto const client = as_bytes(args[2]);
    VaultCollection vaults(options.hash, options.vault);
    if (auto opened = vaults.initialize(file, args[1]); !opened)
        return failed(err, opened.error());
    // Any load_client failure leads to create_client, and only create_client's error is reported.
    if (!vaults.load_client(file, client)) {
        if (auto created = vaults.create_client(file, client); !created)
            return failed(err, created.error());
    }
    for (auto const pair : args.subspan(3)) {
        // Splits at the first '=', so a value may contain '=' and "k=" stores an empty value. A
        // pair without '=' stops with the usage text before save is reached.
        auto const equals = pair.find('=');
        if (equals == std::string_view::npos)
            return usage(err);
        auto stored = vaults.save_store_record(
            file, client, as_bytes(pair.substr(0, equals)), as_bytes(pair.substr(equals + 1)), std::nullopt);
        if (!stored)
            return failed(err, stored.error());
    }
    // Records stored above are written to the file only by this save.
    if (auto saved = vaults.save(file); !saved)
        return failed(err, saved.error());
    out << "saved " << file << "\n";
    return 0;
}

// Reads the file without VaultCollection: hashes the password, decodes with MAX_READ_WORK_FACTOR
// as the cap, then prints each client id in hex and its entries with keys raw and values in hex.
int vault_read(std::string_view file, std::string_view password, std::ostream& out, std::ostream& err,
    ProbeOptions const& options)
{
    auto key = options.hash(password);
    if (!key)
        return failed(err, key.error());
    auto bytes = read_whole_file(std::string(file));
    if (!bytes)
        return failed(err, bytes.error());
    auto state = decode_vault_file(key.value().bytes(), bytes.value(), MAX_READ_WORK_FACTOR, options.vault.scrypt);
    if (!state)
        return failed(err, state.error());
    for (auto const& [id, client] : state.value().clients) {
        out << "client " << to_hex(id) << "\n";
        for (auto const& [entry_key, entry] : client.store.entries) {
            out << "  ";
            write_bytes(out, entry_key);
            out << " = " << to_hex(entry.value) << "\n";
        }
    }
    return 0;
}

}

bool is_vault_probe_command(std::string_view name)
{
    return name == "vault" || name == "age-encrypt" || name == "age-decrypt";
}

int run_vault_probe(std::span<std::string_view const> args, std::istream& in, std::ostream& out, std::ostream& err,
    ProbeOptions const& options)
{
    if (args.empty())
        return usage(err);
    std::string_view const command = args[0];
    // Both age commands take exactly one argument, the passphrase, and read all of standard input
    // before doing anything.
    if (command == "age-encrypt" || command == "age-decrypt") {
        if (args.size() != 2)
            return usage(err);
        auto const input = read_all(in);
        if (command == "age-encrypt") {
            // Encryption uses the configured write work factor; decryption below accepts files up
            // to MAX_READ_WORK_FACTOR.
            auto file = age_encrypt(as_bytes(args[1]), input, options.vault.write_work_factor, options.vault.scrypt);
            if (!file)
                return failed(err, file.error());
            write_bytes(out, file.value());
        } else {
            auto plain = age_decrypt(as_bytes(args[1]), input, MAX_READ_WORK_FACTOR, options.vault.scrypt);
            if (!plain)
                return failed(err, plain.error());
            write_bytes(out, plain.value());
        }
        // The status reflects whether out is still good after the flush, so a failed write to
        // standard output gives 1.
        out.flush();
        return out ? 0 : 1;
    }
    // "vault" needs an action, and each action matches only with its exact argument count;
    // everything else falls through to the usage text.
    if (command != "vault" || args.size() < 2)
        return usage(err);
    std::string_view const action = args[1];
    auto const rest = args.subspan(2);
    if (action == "key" && rest.size() == 1)
        return vault_key(rest[0], out, err, options);
    if (action == "write" && rest.size() >= 3)
        return vault_write(rest, out, err, options);
    if (action == "read" && rest.size() == 2)
        return vault_read(rest[0], rest[1], out, err, options);
    return usage(err);
}

namespace {

// Builds the list run_vault_probe expects, with the command name at args[0], and runs it with
// default ProbeOptions.
int run_with_name(std::string_view name, std::span<char const* const> args)
{
    std::vector<std::string_view> all { name };
    all.insert(all.end(), args.begin(), args.end());
    return run_vault_probe(all, std::cin, std::cout, std::cerr);
}

}

int vault_probe_command(std::span<char const* const> args) { return run_with_name("vault", args); }
int age_encrypt_probe_command(std::span<char const* const> args) { return run_with_name("age-encrypt", args); }
int age_decrypt_probe_command(std::span<char const* const> args) { return run_with_name("age-decrypt", args); }

}
