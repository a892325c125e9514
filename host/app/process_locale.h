#pragma once

namespace norvane::app {

// GTK's date picker and WebKit's own texts (the web process inherits the environment) follow the
// process's locale; the application speaks Russian only. When the machine has ru_RU.UTF-8, the time
// and message categories and gettext's language list are set to it before the toolkit starts; the
// other categories stay as the user has them (under LC_ALL: LC_ALL's value, each set on its own).
// Runs before any thread is started (it sets variables).
void use_russian_locale();

}
