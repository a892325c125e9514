#pragma once

#include <map>
#include <optional>
#include <string>

namespace norvane::core {

// The path service's directory codes, as the web application passes them.
enum class BaseDirectory : int {
    Audio = 1,
    Cache = 2,
    Config = 3,
    Data = 4,
    LocalData = 5,
    Document = 6,
    Download = 7,
    Picture = 8,
    Public = 9,
    Video = 10,
    Resource = 11,
    Temp = 12,
    AppConfig = 13,
    AppData = 14,
    AppLocalData = 15,
    AppCache = 16,
    AppLog = 17,
    Desktop = 18,
    Executable = 19,
    Font = 20,
    Home = 21,
    Runtime = 22,
    Template = 23,
};

// The per-user folders of the desktop, before the application identifier is joined on.
struct UserFolders {
    std::string home;
    std::string data;    // XDG data home: stands for both the roaming and the local application data
    std::string config;  // XDG config home
    std::string cache;   // XDG cache home
    std::string runtime; // XDG runtime dir, may be empty
    std::string temp;
    std::string executable_dir;
    std::map<BaseDirectory, std::string> special; // desktop, documents, downloads... when the desktop names them
};

// Every directory code resolved for one application identifier.
class Directories {
public:
    Directories(UserFolders folders, std::string identifier);

    std::optional<std::string> resolve(BaseDirectory directory) const;
    std::optional<std::string> resolve(int code) const;

    std::string app_local_data() const { return *resolve(BaseDirectory::AppLocalData); }
    std::string app_cache() const { return *resolve(BaseDirectory::AppCache); }

private:
    UserFolders m_folders;
    std::string m_identifier;
};

}
