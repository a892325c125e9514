#pragma once

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;

namespace norvane::shell {

// The window shows one application that never navigates away, plays no media and draws no 3D:
// the engine's caches for browsing and the features the application never uses stay off. The
// compositor stays as the engine chooses: the bars' and dialogs' backdrop blur is drawn only on
// composited layers.
void configure_engine(WebKitWebContext* context);
void configure_engine_settings(WebKitSettings* settings);

}
