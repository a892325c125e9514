/*
 * Fills UserFolders from GLib's view of the current user's XDG folders and from the running
 * executable's path.
 */
#include "desktop_folders.h"

#include <glib.h>

#include <filesystem>

namespace norvane::core {

UserFolders desktop_user_folders()
{
    UserFolders folders;
    folders.home = g_get_home_dir();
    folders.data = g_get_user_data_dir();
    folders.config = g_get_user_config_dir();
    folders.cache = g_get_user_cache_dir();
    char const* runtime = g_get_user_runtime_dir();
    // A null runtime directory becomes an empty string, which Directories::resolve reports as no
    // runtime folder.
    folders.runtime = runtime ? runtime : "";
    folders.temp = g_get_tmp_dir();
    std::error_code error;
    // The executable directory comes from the /proc/self/exe link and stays empty if the link
    // cannot be read.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    folders.executable_dir = error ? std::string() : exe.parent_path().string();
    // Special folders that GLib does not know are left out of the map rather than stored empty.
    auto special = [&](BaseDirectory code, GUserDirectory dir) {
        if (char const* path = g_get_user_special_dir(dir))
            folders.special[code] = path;
    };
    special(BaseDirectory::Audio, G_USER_DIRECTORY_MUSIC);
    special(BaseDirectory::Document, G_USER_DIRECTORY_DOCUMENTS);
    special(BaseDirectory::Download, G_USER_DIRECTORY_DOWNLOAD);
    special(BaseDirectory::Picture, G_USER_DIRECTORY_PICTURES);
    special(BaseDirectory::Public, G_USER_DIRECTORY_PUBLIC_SHARE);
    special(BaseDirectory::Video, G_USER_DIRECTORY_VIDEOS);
    special(BaseDirectory::Desktop, G_USER_DIRECTORY_DESKTOP);
    special(BaseDirectory::Template, G_USER_DIRECTORY_TEMPLATES);
    return folders;
}

}
