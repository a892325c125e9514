#pragma once

#include "glob_pattern.h"
#include "permissions.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace norvane::manifest {

enum class ExecutionContext {
    Local,  // the application's own pages, served from the embedded asset table
    Remote, // any other page
};

struct CommandGrant {
    ExecutionContext context;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
};

struct GlobalScope {
    std::vector<UrlScope> allow;
    std::vector<UrlScope> deny;
};

struct ResolvedCapability {
    std::map<std::string, std::vector<CommandGrant>> allowed;
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::string, GlobalScope> global_scopes; // by plugin name
};

// The application's one capability, resolved when the program was built.
ResolvedCapability build_resolved_capability();

}
