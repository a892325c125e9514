#pragma once

#include "directories.h"

namespace norvane::core {

// The XDG per-user folders of the current user, as GLib reads them.
UserFolders desktop_user_folders();

}
