#pragma once

#include "common/result.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace norvane::shell {

// Narrows the process's umask, which the web view's processes inherit, so that every folder and file
// the host and the web view create is the user's alone (0700, 0600). Answers the umask the user had:
// files made for the user (downloads) keep the user's usual mode.
mode_t keep_new_files_private();

// The umask the user had when the host first narrowed its own; none before that.
std::optional<mode_t> user_umask();

// Creates every missing folder up to `folder`, each with `mode` whatever the process's umask.
Status make_folders(std::filesystem::path const& folder, mode_t mode);

// Creates the host's own `folder` 0700 (missing folders above it get the user's usual mode) and takes
// the group's and others' rights from it and from everything in it: an earlier version made them 0755
// and 0644. Symbolic links are neither followed nor changed.
Status make_private_folder(std::filesystem::path const& folder, mode_t user_umask);

// Gives a file the mode the user's programs give new files: 0666 less the user's umask.
Status give_user_file_mode(std::filesystem::path const& file, mode_t user_umask);

}
