// The host as the window tests run it: the same start sequence and embedded pages, with a launcher
// that records the URLs it is given instead of opening them, a driver script in every page (and
// optionally one in the bridge's own world), and the pages' console on standard output.
//   norvane-test-host DRIVER_SCRIPT [BRIDGE_WORLD_SCRIPT]

#include "app/run_host.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

std::optional<std::string> read_script(char const* path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in)
        return std::nullopt;
    return text;
}

}

int main(int argc, char** argv)
{
    using namespace norvane;
    if (argc != 2 && argc != 3) {
        std::fputs("usage: norvane-test-host DRIVER_SCRIPT [BRIDGE_WORLD_SCRIPT]\n", stderr);
        return 2;
    }
    shell::RunOptions options;
    options.console_to_stdout = true;
    for (int i = 1; i < argc; ++i) {
        auto script = read_script(argv[i]);
        if (!script) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        (i == 1 ? options.extra_scripts : options.bridge_world_scripts).push_back(std::move(*script));
    }
    auto recorder = [](std::string const& url) -> Status {
        std::printf("OPENED %s\n", url.c_str());
        std::fflush(stdout);
        return success();
    };
    try {
        app::start_host(recorder, assets::embedded_asset_table(), std::move(options));
        return 0;
    } catch (app::HostFailure const& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return app::EXIT_HOST_FAILURE;
    }
}
