/*
 * Checks a requested vault file path against the application data folder using lookups only. It
 * refuses relative or folder-like names, resolves both the folder and the file's parent, and tests
 * containment by path components. It then inspects the final name itself with lstat.
 */
#include "vault/snapshot_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace norvane::vault {

namespace {

namespace fs = std::filesystem;

Error refused(std::string_view snapshot_path, std::string_view why)
{
    return Error { "path", "the vault file " + std::string(snapshot_path) + " is refused: " + std::string(why) };
}

// Compares whole components, so /a/bc is not inside /a/b. A path equal to the folder counts as
// inside.
bool is_within(fs::path const& path, fs::path const& folder)
{
    auto const [folder_end, path_end] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

}

Result<fs::path> confine_snapshot_path(fs::path const& folder, std::string_view snapshot_path)
{
    fs::path const given(snapshot_path);
    if (snapshot_path.empty() || !given.is_absolute())
        return refused(snapshot_path, "not an absolute path");
    fs::path const name = given.filename();
    if (name.empty() || name == "." || name == "..")
        return refused(snapshot_path, "it names a folder, not a file");

    // Links are resolved where the folders exist; the rest is applied as written.
    std::error_code error;
    fs::path const root = fs::weakly_canonical(folder, error);
    if (error)
        return refused(snapshot_path, "the application data folder cannot be resolved: " + error.message());
    fs::path const parent = fs::weakly_canonical(given.parent_path(), error);
    if (error)
        return refused(snapshot_path, "its folder cannot be resolved: " + error.message());
    if (!is_within(parent, root))
        return refused(snapshot_path, "it is outside the application data folder " + root.string());

    // The name is joined unresolved, so lstat reports a link at that name as a link rather than as
    // its target, and the next check refuses it.
    fs::path const resolved = parent / name;
    struct stat info {};
    if (::lstat(resolved.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return refused(snapshot_path, "it is not a regular file");
    } else if (errno != ENOENT) {
        return refused(snapshot_path, std::strerror(errno));
    }
    return resolved;
}

}
