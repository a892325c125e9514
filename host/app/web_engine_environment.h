#pragma once

namespace norvane::app {

// The web process inherits the host's environment, and JavaScriptCore reads its options from it.
// The database worker runs SQLite as a 2 MB WebAssembly module; tiering its hot functions up to
// the optimising WebAssembly compiler held some 300 MiB of the web process for the life of the
// page. The baseline compiler alone keeps a fraction of that, and the first download of the large
// seed takes no longer (with the baseline compiler off instead it took seven times as long). A
// value the user has set already is kept. Runs before any thread is started (it sets a variable).
void tune_web_engine();

}
