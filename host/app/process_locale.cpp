#include "process_locale.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace norvane::app {

namespace {

constexpr char const RUSSIAN[] = "ru_RU.UTF-8";

// Every category that LC_ALL covers, but the two set to Russian.
constexpr char const* const OTHER_CATEGORIES[] = { "LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_PAPER",
    "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION" };

}

void use_russian_locale()
{
    locale_t installed = newlocale(LC_TIME_MASK | LC_MESSAGES_MASK, RUSSIAN, nullptr);
    if (!installed)
        return;
    freelocale(installed);
    // LC_ALL would override the two categories, so it goes; but it also overrode every LC_* the user
    // set beside it, so its value is given to each category in their place (LC_NUMERIC=ru_RU under
    // LC_ALL=C must not start reading "2.5" as 2), and to LANG for programs that read only that.
    if (char const* all = std::getenv("LC_ALL"); all && *all) {
        std::string value(all);
        for (char const* category : OTHER_CATEGORIES)
            setenv(category, value.c_str(), 1);
        setenv("LANG", value.c_str(), 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_TIME", RUSSIAN, 1);
    setenv("LC_MESSAGES", RUSSIAN, 1);
    // gettext reads LANGUAGE before LC_MESSAGES.
    setenv("LANGUAGE", "ru", 1);
}

}
