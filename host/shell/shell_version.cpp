/*
 * Joins the fixed layer version with the WebKitGTK version read at run time, written as
 * major.minor.micro after "+webkitgtk.".
 */
#include "shell_version.h"

#include <webkit2/webkit2.h>

namespace norvane::shell {

namespace {
constexpr char const* SHELL_LAYER_VERSION = "1.0.0";
}

std::string shell_version()
{
    return std::string(SHELL_LAYER_VERSION) + "+webkitgtk." + std::to_string(webkit_get_major_version()) + "."
        + std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version());
}

}
