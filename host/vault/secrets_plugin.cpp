/*
 * The "secrets" bridge plugin: it answers JSON commands from the page by reading their arguments,
 * calling the matching VaultCollection operation and turning its result into a JSON answer. invoke
 * wraps dispatch so that argument errors become "args" errors and any other std::exception becomes
 * an "internal" error rather than escaping. Arguments reads named fields on demand and throws
 * ArgumentError at the first bad one. The four UNSUPPORTED commands are offered but always
 * answered with an "unsupported" error; other names get no answer.
 */
#include "vault/secrets_plugin.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

namespace norvane::vault {

namespace {

using nlohmann::json;

// The commands dispatch carries out; offers() also claims the UNSUPPORTED names.
constexpr std::array<std::string_view, 7> COMMANDS = { "initialize", "load_client", "create_client", "get_store_record",
    "save_store_record", "remove_store_record", "save" };
// Commands of the vault that this application never issues.
constexpr std::array<std::string_view, 4> UNSUPPORTED = { "save_secret", "remove_secret", "execute_procedure", "destroy" };

// Thrown from Arguments and caught only in invoke; its "args" error names the field, the command
// and the accepted form.
class ArgumentError {
public:
    ArgumentError(std::string_view command, std::string_view name, std::string_view expected)
        : m_error { "args",
            "invalid args `" + std::string(name) + "` for command `" + std::string(command) + "`: expected "
                + std::string(expected) }
    {
    }
    Error const& error() const { return m_error; }

private:
    Error m_error;
};

// Holds a reference to the request's JSON, so it must not outlive the invoke call that built it.
// When args is not an object, every field reads as absent.
class Arguments {
public:
    Arguments(std::string_view command, json const& args)
        : m_command(command)
        , m_args(args)
    {
    }

    // Returns a reference into the JSON, valid as long as the request's args.
    std::string const& text(std::string_view name) const
    {
        json const* value = member(name);
        if (value == nullptr || !value->is_string())
            throw ArgumentError(m_command, name, "a text");
        return value->get_ref<std::string const&>();
    }

    // A text stands for its UTF-8 bytes.
    PlainBytes bytes_or_text(std::string_view name) const
    {
        // A string stands for its UTF-8 bytes, and anything else must be a byte array; "ab" and
        // [97,98] name the same client.
        json const* value = member(name);
        if (value != nullptr && value->is_string())
            return plain_bytes(as_bytes(value->get_ref<std::string const&>()));
        return byte_array(name, "a text or an array of bytes");
    }

    PlainBytes bytes(std::string_view name) const { return byte_array(name, "an array of bytes"); }

    std::optional<TimeValue> lifetime(std::string_view name) const
    {
        // A missing or null field means no lifetime. Otherwise secs and nanos must be non-negative
        // integers and nanos must fit in 32 bits: {"secs":60,"nanos":0} gives TimeValue {60, 0},
        // while a negative secs throws.
        json const* value = member(name);
        if (value == nullptr || value->is_null())
            return std::nullopt;
        if (!value->is_object())
            throw ArgumentError(m_command, name, "an object with secs and nanos");
        auto const secs = natural(*value, "secs");
        auto const nanos = natural(*value, "nanos");
        if (!secs || !nanos || *nanos > UINT32_MAX)
            throw ArgumentError(m_command, name, "an object with secs and nanos");
        return TimeValue { *secs, static_cast<std::uint32_t>(*nanos) };
    }

private:
    // Takes both unsigned and non-negative signed JSON integers, since a number may be held as
    // either; floats, negatives and missing keys give nullopt.
    static std::optional<std::uint64_t> natural(json const& object, std::string_view name)
    {
        auto const found = object.find(name);
        if (found == object.end())
            return std::nullopt;
        if (found->is_number_unsigned())
            return found->get<std::uint64_t>();
        if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
            return static_cast<std::uint64_t>(found->get<std::int64_t>());
        return std::nullopt;
    }

    json const* member(std::string_view name) const
    {
        if (!m_args.is_object())
            return nullptr;
        auto const found = m_args.find(name);
        return found == m_args.end() ? nullptr : &*found;
    }

    // Each element must be an integer from 0 to 255: [1,256] or [1.5] throws, and [] gives empty
    // bytes.
    PlainBytes byte_array(std::string_view name, std::string_view expected) const
    {
        json const* value = member(name);
        if (value == nullptr || !value->is_array())
            throw ArgumentError(m_command, name, expected);
        PlainBytes bytes;
        bytes.reserve(value->size());
        for (auto const& element : *value) {
            if (!element.is_number_integer() || element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255)
                throw ArgumentError(m_command, name, expected);
            bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
        }
        return bytes;
    }

    std::string_view m_command;
    json const& m_args;
};

// A successful Status answers JSON null; a failed one passes its Error through.
Result<json> null_answer(Status const& status)
{
    if (!status)
        return status.error();
    return Result<json>(json(nullptr));
}

// No record answers null; a found record answers an array with one number per byte.
Result<json> bytes_answer(Result<std::optional<PlainBytes>> const& result)
{
    if (!result)
        return result.error();
    if (!result.value())
        return Result<json>(json(nullptr));
    json array = json::array();
    for (std::uint8_t byte : *result.value())
        array.push_back(byte);
    return Result<json>(std::move(array));
}

// Every command works on the one VaultCollection built from the hash function and options given to
// make_secrets_plugin.
class SecretsPlugin final : public bridge::Plugin {
public:
    SecretsPlugin(PasswordHashFn hash, VaultOptions options)
        : m_vaults(hash, options)
    {
    }

    std::string_view name() const override { return "secrets"; }

    // Also true for UNSUPPORTED names, so they reach invoke and get a specific error instead of
    // none.
    bool offers(std::string_view command) const override
    {
        return std::find(COMMANDS.begin(), COMMANDS.end(), command) != COMMANDS.end()
            || std::find(UNSUPPORTED.begin(), UNSUPPORTED.end(), command) != UNSUPPORTED.end();
    }

    std::optional<Result<json>> invoke(std::string_view command, json const& args) override
    {
        try {
            // The temporary Arguments refers to args, which outlives the dispatch call.
            return dispatch(command, Arguments(command, args));
        } catch (ArgumentError const& error) {
            return Result<json>(error.error());
        } catch (std::exception const& error) {
            return Result<json>(Error { "internal", std::string("vault failure: ") + error.what() });
        }
    }

private:
    // Reads go path before password, client before key, key before value, and value before
    // lifetime.
    std::optional<Result<json>> dispatch(std::string_view command, Arguments const& args)
    {
        // Arguments are read in the order the page names them, so the first bad one is reported.
        if (command == "initialize") {
            auto const& path = args.text("snapshotPath");
            return null_answer(m_vaults.initialize(path, args.text("password")));
        }
        if (command == "save")
            return null_answer(m_vaults.save(args.text("snapshotPath")));
        // These five share snapshotPath and client; key is read only by the three record commands,
        // and value and lifetime only by save_store_record.
        bool const known = command == "load_client" || command == "create_client" || command == "get_store_record"
            || command == "save_store_record" || command == "remove_store_record";
        if (known) {
            auto const& path = args.text("snapshotPath");
            auto const client = args.bytes_or_text("client");
            if (command == "load_client")
                return null_answer(m_vaults.load_client(path, client));
            if (command == "create_client")
                return null_answer(m_vaults.create_client(path, client));
            // The key is only ever a text's UTF-8 bytes, unlike client, which may also be a byte
            // array.
            auto const key = as_bytes(args.text("key"));
            if (command == "get_store_record")
                return bytes_answer(m_vaults.get_store_record(path, client, key));
            if (command == "remove_store_record")
                return bytes_answer(m_vaults.remove_store_record(path, client, key));
            auto const value = args.bytes("value");
            return null_answer(m_vaults.save_store_record(path, client, key, value, args.lifetime("lifetime")));
        }
        for (auto unsupported : UNSUPPORTED) {
            if (command == unsupported)
                return Result<json>(Error { "unsupported",
                    "the vault command " + std::string(command) + " is not available in this application" });
        }
        // nullopt means the plugin has no answer for this command, which is distinct from an error
        // result.
        return std::nullopt;
    }

    VaultCollection m_vaults;
};

}

// hash and options go unchanged to the plugin's VaultCollection.
std::unique_ptr<bridge::Plugin> make_secrets_plugin(PasswordHashFn hash, VaultOptions options)
{
    return std::make_unique<SecretsPlugin>(hash, options);
}

}
