/*
 * Sets two engine variables, keeping any value the user set.
 */
#include "web_engine_environment.h"

#include <glib.h>

namespace norvane::app {

void tune_web_engine()
{
    g_setenv("JSC_useOMGJIT", "0", FALSE);
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}
