#pragma once

namespace norvane::app {

// The web process inherits the host's environment, and JavaScriptCore reads its options from it.
// The database worker runs SQLite as a 2 MB WebAssembly module; with both of JavaScriptCore's
// WebAssembly compilers on, tiering its hot functions up through both held some 300 MiB of the
// web process for the life of the page. One compiler (the baseline one) does the same work in a
// fraction of that. A value the user has set already is kept. Runs before any thread is started
// (it sets a variable).
void tune_web_engine();

}
