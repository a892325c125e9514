#pragma once

#include "common/result.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace norvane::shell {

// A plain file name from the name a page suggests: no folders, no control characters, not hidden,
// at most 255 bytes; "download" when nothing usable is left.
std::string safe_download_name(std::string_view suggested);

// Creates a new empty file for a download in `folder` (made when missing) and answers its path. Both
// get the user's usual modes (0777 and 0666 less `user_umask`), whatever the process's umask is.
// A taken name gets " (1)", " (2)"… before its extension, so no earlier file is ever overwritten;
// the file is created exclusively, so two downloads at once cannot pick the same name.
Result<std::string> reserve_download_file(std::string const& folder, std::string_view suggested, mode_t user_umask);

// The folder of a saved download's path.
std::string download_folder_of(std::string const& path);

// The window's notice texts: the file's real name (a taken name got a number) and its folder.
std::string saved_notice_text(std::string const& path);
std::string failed_notice_text(std::string_view name);
std::string folder_not_opened_text(std::string const& folder);

// A notice text as the window shows it: no line break inside a path (a word joiner after each "/"),
// so a folder wraps as a whole, not after "home/".
std::string unbroken_paths(std::string_view text);

}
