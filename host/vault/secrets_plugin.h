#pragma once

#include "bridge/plugin.h"
#include "vault/password_hash.h"
#include "vault/vault.h"

#include <memory>

namespace norvane::vault {

// The "secrets" plugin: the page's vault commands over one VaultCollection.
std::unique_ptr<bridge::Plugin> make_secrets_plugin(PasswordHashFn hash, VaultOptions options = {});

}
