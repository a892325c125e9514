#pragma once

#include <string>

namespace norvane::shell {

// The version of our web-view shell layer, with the WebKitGTK release it runs on as build metadata.
std::string shell_version();

}
