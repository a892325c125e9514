#pragma once

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;

namespace norvane::shell {

// The window shows one application that never navigates away, plays no media and draws no 3D:
// the engine's caches for browsing and the features the application never uses stay off, and
// the page is drawn without the GPU compositor (under a software GL driver it held 100-200 MiB
// of the web process for a page of forms and lists).
void configure_engine(WebKitWebContext* context);
void configure_engine_settings(WebKitSettings* settings);

}
