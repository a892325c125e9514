#include "engine_settings.h"

#include <webkit2/webkit2.h>

namespace norvane::shell {

void configure_engine(WebKitWebContext* context)
{
    // No back and forward between pages and no resources worth keeping decoded in memory: the
    // application's own files come from the asset table, the backend's answers are never reused.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

void configure_engine_settings(WebKitSettings* settings)
{
    webkit_settings_set_enable_page_cache(settings, false);
    webkit_settings_set_enable_media(settings, false);
    webkit_settings_set_enable_mediasource(settings, false);
    webkit_settings_set_enable_webaudio(settings, false);
    webkit_settings_set_enable_webgl(settings, false);
}

}
