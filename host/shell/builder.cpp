/*
 * Creates a builder around a freshly drawn invoke key and chains plugin registrations into its
 * registry.
 */
#include "builder.h"
#include "invoke_key.h"

namespace norvane::shell {

Builder Builder::with_defaults()
{
    return Builder(generate_invoke_key());
}

Builder& Builder::plugin(std::unique_ptr<bridge::Plugin> plugin)
{
    m_plugins.add(std::move(plugin));
    return *this;
}

}
