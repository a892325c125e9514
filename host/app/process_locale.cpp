#include "process_locale.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace norvane::app {

namespace {

constexpr char const RUSSIAN[] = "ru_RU.UTF-8";

}

void use_russian_locale()
{
    locale_t installed = newlocale(LC_TIME_MASK | LC_MESSAGES_MASK, RUSSIAN, nullptr);
    if (!installed)
        return;
    freelocale(installed);
    // LC_ALL would override the two categories: its value moves to LANG, which still covers the rest.
    if (char const* all = std::getenv("LC_ALL"); all && *all) {
        setenv("LANG", all, 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_TIME", RUSSIAN, 1);
    setenv("LC_MESSAGES", RUSSIAN, 1);
    // gettext reads LANGUAGE before LC_MESSAGES.
    setenv("LANGUAGE", "ru", 1);
}

}
