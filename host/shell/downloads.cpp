/*
 * Turns a page's suggested file name into a plain name, reserves a new file for it in the
 * downloads folder and builds the notice texts. safe_download_name cleans the name, numbered adds
 * " (n)" while staying within MAX_NAME_BYTES, and reserve_download_file tries n from 0 upward
 * until an exclusive create succeeds. cut_utf8 and split_extension make every shortening end on a
 * character boundary and keep the extension apart from the stem.
 */
#include "downloads.h"

#include "private_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace norvane::shell {

namespace {

// MAX_NAME_BYTES caps every name in bytes; MAX_NUMBERED bounds the search to 10000 names, n = 0 to
// 9999.
constexpr std::size_t MAX_NAME_BYTES = 255;
constexpr int MAX_NUMBERED = 9999;

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string_view cut_utf8(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls just before a
    // character's first byte: cutting "abcdé" (é in bytes 4 and 5) to 5 bytes sees byte 5 as a
    // continuation and keeps "abcd".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Splits "name.ext" into the stem and ".ext"; a name without a dot (or only a leading one) has none.
std::pair<std::string_view, std::string_view> split_extension(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    // ".bashrc" stays whole as the stem; "a.tar.gz" splits into "a.tar" and ".gz".
    if (dot == std::string_view::npos || dot == 0)
        return { name, {} };
    return { name.substr(0, dot), name.substr(dot) };
}

std::string numbered(std::string_view name, int n)
{
    if (n == 0)
        return std::string(name);
    auto [stem, extension] = split_extension(name);
    std::string suffix = " (" + std::to_string(n) + ")";
    // The extension keeps at most half the limit and the stem gets what is left after it and the
    // suffix: "report.pdf" with n = 2 gives room 255 - 4 - 4 = 247 and "report (2).pdf".
    std::size_t room = MAX_NAME_BYTES - suffix.size() - std::min(extension.size(), MAX_NAME_BYTES / 2);
    return std::string(cut_utf8(stem, room)) + suffix + std::string(cut_utf8(extension, MAX_NAME_BYTES / 2));
}

}

std::string safe_download_name(std::string_view suggested)
{
    // Only the last path element: a page must not pick the folder.
    std::size_t slash = suggested.find_last_of("/\\");
    if (slash != std::string_view::npos)
        suggested = suggested.substr(slash + 1);
    std::string name;
    for (char c : suggested) {
        auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL become underscores; bytes from 0x80 up pass through unchanged, so
        // UTF-8 text is kept.
        name.push_back(byte < 0x20 || byte == 0x7F ? '_' : c);
    }
    // Leading spaces and dots go, so the name cannot be hidden, and so do trailing spaces: "..
    // report.pdf " becomes "report.pdf".
    std::size_t first = name.find_first_not_of(" .");
    std::size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty())
        return "download";
    // An over-long name is cut as in numbered: the extension up to half the limit, the stem in the
    // rest.
    if (name.size() > MAX_NAME_BYTES) {
        auto [stem, extension] = split_extension(name);
        std::string_view kept_extension = cut_utf8(extension, MAX_NAME_BYTES / 2);
        name = std::string(cut_utf8(stem, MAX_NAME_BYTES - kept_extension.size())) + std::string(kept_extension);
    }
    return name;
}

Result<std::string> reserve_download_file(std::string const& folder, std::string_view suggested, mode_t user_umask)
{
    if (Status made = make_folders(folder, 0777 & ~user_umask); !made)
        return Error { "download-folder", made.error().message };
    std::string name = safe_download_name(suggested);
    for (int n = 0; n <= MAX_NUMBERED; ++n) {
        std::string path = (std::filesystem::path(folder) / numbered(name, n)).string();
        // O_EXCL makes a taken name fail with EEXIST instead of opening the existing file; 0600 is
        // lowered by the process umask, so the fchmod below sets the user's mode exactly.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            int changed = ::fchmod(fd, 0666 & ~user_umask);
            // errno is saved first because close may overwrite it.
            int error = errno;
            ::close(fd);
            if (changed != 0) {
                ::unlink(path.c_str());
                return Error { "download-file", "cannot set the mode of " + path + ": " + std::strerror(error) };
            }
            return path;
        }
        // Only a taken name moves on to the next number; any other failure ends the search.
        if (errno != EEXIST)
            return Error { "download-file", "cannot create " + path + ": " + std::strerror(errno) };
    }
    return Error { "download-file", "no free name for " + name + " in " + folder };
}

std::string download_folder_of(std::string const& path)
{
    return std::filesystem::path(path).parent_path().string();
}

std::string saved_notice_text(std::string const& path)
{
    std::filesystem::path saved(path);
    // Uses the name and folder of the reserved path, so a numbered name is shown as saved.
    return "Файл «" + saved.filename().string() + "» сохранён в папку «" + saved.parent_path().string() + "»";
}

std::string failed_notice_text(std::string_view name)
{
    // The name is cleaned as for saving, so the notice shows the name that would have been used.
    return "Не удалось сохранить файл «" + safe_download_name(name) + "»";
}

std::string folder_not_opened_text(std::string const& folder)
{
    return "Не удалось открыть папку «" + folder + "»";
}

std::string unbroken_paths(std::string_view text)
{
    constexpr std::string_view WORD_JOINER = "\u2060";
    std::string shown;
    for (char c : text) {
        shown.push_back(c);
        // '/' is ASCII and never occurs inside a multi-byte UTF-8 sequence, so inserting after it
        // never splits a character.
        if (c == '/')
            shown.append(WORD_JOINER);
    }
    return shown;
}

}
