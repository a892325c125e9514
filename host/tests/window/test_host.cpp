// The host as the window tests run it: the same start sequence and embedded pages, with a launcher
// that records the URLs it is given instead of opening them, a driver script in every page, and the
// pages' console on standard output.
//   norvane-test-host DRIVER_SCRIPT

#include "app/run_host.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    using namespace norvane;
    if (argc != 2) {
        std::fputs("usage: norvane-test-host DRIVER_SCRIPT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::string driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    auto recorder = [](std::string const& url) -> Status {
        std::printf("OPENED %s\n", url.c_str());
        std::fflush(stdout);
        return success();
    };
    try {
        app::start_host(recorder, assets::embedded_asset_table(), shell::RunOptions { { driver }, true });
        return 0;
    } catch (app::HostFailure const& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return app::EXIT_HOST_FAILURE;
    }
}
