/*
 * Two host-probe subcommands that run the host's logic without a window. serve passes one URI
 * through the embedded asset table with the manifest's security settings, then prints the status,
 * the headers, the body length and the body's SHA-256. gate builds the same plugin registry,
 * command gate and dispatcher as the host and prints the dispatcher's verdict for one IPC key.
 * Both print a usage line and return 2 on a wrong argument count, otherwise 0.
 */
#include "probe_command.h"

#include "app/application_context.h"
#include "app/host_plugins.h"
#include "assets/asset_server.h"
#include "bridge/dispatcher.h"
#include "shell/origin.h"

#include <sodium.h>

#include <cstdio>
#include <iostream>

namespace norvane::probe {

int serve_command(std::span<char const* const> args)
{
    if (args.size() != 1) {
        std::fputs("usage: host-probe serve URI\n", stderr);
        return 2;
    }
    std::string uri = args[0];
    // A bare path such as "/index.html" gets the application's origin in front of it, so it is
    // served the way the window would ask for it.
    if (uri.starts_with("/"))
        uri = std::string(shell::ORIGIN) + uri;
    auto table = assets::embedded_asset_table();
    auto settings = shell::serve_settings(manifest::app_configuration().security);
    assets::Response response = assets::serve(table, settings, uri);

    unsigned char digest[crypto_hash_sha256_BYTES];
    // The hash covers the body alone; headers are printed in the order the server returned them.
    crypto_hash_sha256(digest, response.body.data(), response.body.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);

    std::cout << response.status << "\n";
    for (auto const& [name, value] : response.headers)
        std::cout << name << ": " << value << "\n";
    std::cout << "\nlength " << response.body.size() << "\nsha256 " << hex << "\n";
    return 0;
}

int gate_command(std::span<char const* const> args)
{
    if (args.empty() || args.size() > 2) {
        std::fputs("usage: host-probe gate KEY [WINDOW_LABEL]\n", stderr);
        return 2;
    }
    app::ApplicationContext context = app::context_thread_entry(assets::embedded_asset_table());
    bridge::PluginRegistry plugins;
    // The function given to host_plugins here always reports success.
    for (auto& plugin : app::host_plugins([](std::string const&) { return success(); }))
        plugins.add(std::move(plugin));
    for (auto& plugin : app::core_plugins(context))
        plugins.add(std::move(plugin));
    bridge::CommandGate gate(context.capability);
    bridge::Dispatcher dispatcher("", gate, plugins);
    // The window label defaults to "main", and the last field is true, the value caller() in the
    // shell gives a window showing one of its own pages.
    bridge::Caller caller { args.size() == 2 ? args[1] : "main", "", true };
    std::cout << dispatcher.verdict(args[0], caller) << "\n";
    return 0;
}

}
