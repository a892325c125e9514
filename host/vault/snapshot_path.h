#pragma once

#include "common/result.h"

#include <filesystem>
#include <string_view>

namespace norvane::vault {

// Where a page may keep its vault file: `snapshot_path` must name, once "." and ".." are applied
// and the symbolic links of its folders resolved, a place inside `folder` (or below it) that holds
// a regular file or nothing yet. Answers that resolved path; code "path" otherwise. Only looks,
// never creates or changes anything.
Result<std::filesystem::path> confine_snapshot_path(std::filesystem::path const& folder, std::string_view snapshot_path);

}
