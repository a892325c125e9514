/*
 * Answers the path service's commands for the web application. Directory codes become folders
 * through the Directories it holds, and the other commands do lexical path arithmetic with
 * std::filesystem; only resolve reads anything from outside, the current directory. invoke checks
 * its arguments with text_arg and paths_arg and answers a wrong type with invalid_args. A path
 * with no parent or no extension gets its own error. A command it does not know gets nullopt, so
 * invoke and offers have to agree on COMMANDS.
 */
#include "path_plugin.h"

#include <array>
#include <filesystem>

namespace norvane::core {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Must name exactly the commands invoke answers: when "path" is missing, invoke asks offers()
// whether to give invalid_args or nullopt.
constexpr std::array<std::string_view, 8> COMMANDS = { "resolve_directory", "resolve", "normalize", "join", "dirname",
    "extname", "basename", "is_absolute" };

Error invalid(std::string text)
{
    return Error { "invalid_args", std::move(text) };
}

// Gives the member only when it is present and a JSON string; a number, null or object counts as
// absent.
std::optional<std::string> text_arg(json const& args, char const* name)
{
    auto found = args.find(name);
    if (found == args.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// All or nothing: a single non-string entry makes the whole list absent, so a mixed list is
// refused rather than joined in part; an empty array gives an empty list.
std::optional<std::vector<std::string>> paths_arg(json const& args)
{
    auto found = args.find("paths");
    if (found == args.end() || !found->is_array())
        return std::nullopt;
    std::vector<std::string> paths;
    for (auto const& p : *found) {
        if (!p.is_string())
            return std::nullopt;
        paths.push_back(p.get<std::string>());
    }
    return paths;
}

// Joins left to right with operator/=, e.g. {"a", "/b", "c"} gives "/b/c"; an empty list gives an
// empty path.
fs::path join_all(std::vector<std::string> const& paths)
{
    fs::path joined;
    for (auto const& p : paths)
        joined /= p; // an absolute part starts over, as the platform's path join does
    return joined;
}

// Strips every trailing '/' but keeps a lone "/", so "a/b//" gives "a/b" and "/" stays "/".
std::string without_trailing_separator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}

PathPlugin::PathPlugin(Directories directories)
    : m_directories(std::move(directories))
{
}

bool PathPlugin::offers(std::string_view command) const
{
    for (auto c : COMMANDS)
        if (c == command)
            return true;
    return false;
}

std::optional<Result<json>> PathPlugin::invoke(std::string_view command, json const& args)
{
    if (command == "resolve_directory") {
        auto directory = args.find("directory");
        if (directory == args.end() || !directory->is_number_integer())
            return invalid("resolve_directory: \"directory\" must be a directory code");
        // When Directories cannot resolve the code, the answer is the unknown_path error below.
        auto base = m_directories.resolve(directory->get<int>());
        if (!base)
            return Error { "unknown_path", "unknown path" };
        fs::path resolved = *base;
        // A missing or empty "path" leaves the base folder as it is.
        if (auto sub = text_arg(args, "path"); sub && !sub->empty())
            resolved /= *sub;
        return json(resolved.string());
    }
    if (command == "join") {
        auto paths = paths_arg(args);
        if (!paths)
            return invalid("join: \"paths\" must be a list of texts");
        return json(join_all(*paths).string());
    }
    if (command == "resolve") {
        auto paths = paths_arg(args);
        if (!paths)
            return invalid("resolve: \"paths\" must be a list of texts");
        std::error_code ignored;
        // On failure the error_code overload of current_path returns an empty path, and the joined
        // paths are then used as they are. E.g. cwd "/home/u" with {"a", "../b"} gives
        // "/home/u/b".
        fs::path joined = fs::current_path(ignored) / join_all(*paths);
        return json(without_trailing_separator(joined.lexically_normal().string()));
    }
    auto path = text_arg(args, "path");
    if (!path)
        return offers(command) ? std::optional<Result<json>>(invalid(std::string(command) + ": \"path\" must be a text"))
                               : std::nullopt;
    // The trailing separator is dropped first so "dir/a/" reads as "dir/a": dirname gives "dir"
    // and basename "a". normalize works on the raw text instead.
    fs::path p = without_trailing_separator(*path);
    if (command == "normalize")
        return json(without_trailing_separator(fs::path(*path).lexically_normal().string()));
    if (command == "dirname") {
        // The parent_path of "/" is "/" itself, and a bare name such as "file" has none; both give
        // no_parent.
        if (!p.has_parent_path() || p == p.root_path())
            return Error { "no_parent", "path has no parent" };
        return json(p.parent_path().string());
    }
    if (command == "extname") {
        if (!p.has_extension())
            return Error { "no_extension", "path has no extension" };
        // extension() keeps its dot, so "b.tar.gz" yields "gz"; a lone dotfile such as ".bashrc"
        // has no extension.
        return json(p.extension().string().substr(1));
    }
    if (command == "basename") {
        std::string base = p.filename().string();
        // The suffix is cut only from a longer name: "a.txt" with ext ".txt" gives "a", but ".txt"
        // stays ".txt".
        if (auto ext = text_arg(args, "ext"); ext && base.ends_with(*ext) && base != *ext)
            base.resize(base.size() - ext->size());
        return json(base);
    }
    if (command == "is_absolute")
        return json(p.is_absolute());
    return std::nullopt;
}

}
