/*
 * Maps each base-directory code to a path from the user's folders and appends the application
 * identifier for the App* codes. Codes with no path give std::nullopt.
 */
#include "directories.h"

#include <filesystem>

namespace norvane::core {

namespace {

std::string joined(std::string const& base, std::string const& name)
{
    return (std::filesystem::path(base) / name).string();
}

}

Directories::Directories(UserFolders folders, std::string identifier)
    : m_folders(std::move(folders))
    , m_identifier(std::move(identifier))
{
}

std::optional<std::string> Directories::resolve(int code) const
{
    // Accepts only codes whose value lies between Audio's and Template's inclusive; anything else
    // gives std::nullopt before the cast.
    if (code < int(BaseDirectory::Audio) || code > int(BaseDirectory::Template))
        return std::nullopt;
    return resolve(static_cast<BaseDirectory>(code));
}

std::optional<std::string> Directories::resolve(BaseDirectory directory) const
{
    // A special folder counts as missing when it is absent from the map or empty.
    auto special = [&]() -> std::optional<std::string> {
        auto found = m_folders.special.find(directory);
        if (found == m_folders.special.end() || found->second.empty())
            return std::nullopt;
        return found->second;
    };
    switch (directory) {
    // Cache, Config, Data and the executable directory are returned even when empty, unlike
    // Runtime and the special folders.
    case BaseDirectory::Cache:
        return m_folders.cache;
    case BaseDirectory::Config:
        return m_folders.config;
    case BaseDirectory::Data:
    // Data and LocalData share one path, as do AppData and AppLocalData, and Resource and
    // Executable.
    case BaseDirectory::LocalData:
        return m_folders.data;
    case BaseDirectory::Resource:
    case BaseDirectory::Executable:
        return m_folders.executable_dir;
    case BaseDirectory::Temp:
        return m_folders.temp;
    case BaseDirectory::AppConfig:
        // With config "/home/u/.config" and identifier "com.x", AppConfig is
        // "/home/u/.config/com.x", and AppLog is "<data>/com.x/logs".
        return joined(m_folders.config, m_identifier);
    case BaseDirectory::AppData:
    case BaseDirectory::AppLocalData:
        return joined(m_folders.data, m_identifier);
    case BaseDirectory::AppCache:
        return joined(m_folders.cache, m_identifier);
    case BaseDirectory::AppLog:
        return joined(joined(m_folders.data, m_identifier), "logs");
    case BaseDirectory::Font:
        return joined(m_folders.data, "fonts");
    case BaseDirectory::Home:
        return m_folders.home;
    case BaseDirectory::Runtime:
        if (m_folders.runtime.empty())
            return std::nullopt;
        return m_folders.runtime;
    case BaseDirectory::Audio:
    case BaseDirectory::Document:
    case BaseDirectory::Download:
    case BaseDirectory::Picture:
    case BaseDirectory::Public:
    case BaseDirectory::Video:
    case BaseDirectory::Desktop:
    case BaseDirectory::Template:
        return special();
    }
    // Reached for any value that no case names.
    return std::nullopt;
}

}
