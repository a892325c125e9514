#include "web_engine_environment.h"

#include <glib.h>

namespace norvane::app {

void tune_web_engine()
{
    g_setenv("JSC_useOMGJIT", "0", FALSE);
}

}
