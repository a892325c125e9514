#include "private_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace norvane::shell {

namespace fs = std::filesystem;

namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t USUAL_FOLDER = 0777;
constexpr mode_t USUAL_FILE = 0666;
constexpr mode_t NEW_FILES_PRIVATE = 077;

Error failure(char const* what, fs::path const& path, int error)
{
    return Error { "private-files", std::string(what) + " " + path.string() + ": " + std::strerror(error) };
}

// Drops the group's and others' rights of one folder or file; links (unless followed) and other
// kinds stay as they are.
Status narrow(fs::path const& path, bool follow)
{
    struct stat info { };
    if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return failure("cannot read", path, errno);
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
        return success();
    mode_t mode = info.st_mode & 07777;
    if ((mode & 077) == 0)
        return success();
    if (::chmod(path.c_str(), mode & ~mode_t(077)) != 0)
        return failure("cannot narrow", path, errno);
    return success();
}

}

namespace {

// Programs started for the user (a browser for a link) are given this one back.
std::atomic<int> g_user_umask { -1 };

}

mode_t keep_new_files_private()
{
    mode_t const previous = ::umask(NEW_FILES_PRIVATE);
    int unknown = -1;
    g_user_umask.compare_exchange_strong(unknown, static_cast<int>(previous));
    return previous;
}

std::optional<mode_t> user_umask()
{
    int const known = g_user_umask.load();
    return known < 0 ? std::nullopt : std::optional<mode_t>(static_cast<mode_t>(known));
}

Status make_folders(fs::path const& folder, mode_t mode)
{
    // The missing levels, outermost first.
    std::vector<fs::path> missing;
    for (fs::path level = folder; !level.empty(); level = level.parent_path()) {
        struct stat info { };
        if (::stat(level.c_str(), &info) == 0)
            break;
        missing.insert(missing.begin(), level);
        if (level == level.parent_path())
            break;
    }
    for (auto const& level : missing) {
        if (::mkdir(level.c_str(), mode) != 0) {
            if (errno == EEXIST)
                continue; // made by someone else meanwhile: not ours to change
            return failure("cannot create", level, errno);
        }
        // mkdir takes the umask off the mode; the folder gets the mode as asked.
        if (::chmod(level.c_str(), mode) != 0)
            return failure("cannot set the mode of", level, errno);
    }
    return success();
}

Status make_private_folder(fs::path const& folder, mode_t user_umask)
{
    if (folder.has_parent_path()) {
        if (Status above = make_folders(folder.parent_path(), USUAL_FOLDER & ~user_umask); !above)
            return above;
    }
    if (Status made = make_folders(folder, PRIVATE_FOLDER); !made)
        return made;
    // A folder the user links elsewhere is narrowed where it lies.
    Status result = narrow(folder, true);
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    for (auto end = fs::recursive_directory_iterator(); !error && entries != end; entries.increment(error)) {
        if (Status narrowed = narrow(entries->path(), false); !narrowed && result)
            result = narrowed;
    }
    if (error && result)
        return Error { "private-files", "cannot read " + folder.string() + ": " + error.message() };
    return result;
}

Status give_user_file_mode(fs::path const& file, mode_t user_umask)
{
    if (::chmod(file.c_str(), USUAL_FILE & ~user_umask) != 0)
        return failure("cannot set the mode of", file, errno);
    return success();
}

}
