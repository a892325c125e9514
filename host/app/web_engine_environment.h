#pragma once

namespace norvane::app {

// The web process inherits the host's environment, and JavaScriptCore and WebKit read some of their
// options from it. A value the user has set already is kept. Runs before any thread is started (it
// sets variables).
// - The database worker runs SQLite as a 2 MB WebAssembly module; tiering its hot functions up to
//   the optimising WebAssembly compiler held some 300 MiB of the web process for the life of the
//   page. The baseline compiler alone keeps a fraction of that, and the first download of the large
//   seed takes no longer (with the baseline compiler off instead it took seven times as long).
// - The engine paints the layers' contents on the GPU through a GL context of its own; the textures
//   and the driver's buffers behind them grew the web process by 150-200 MiB as the screens were
//   visited, and the engine's memory-pressure release (its caches and a garbage collection) gave
//   none of it back. Painted on the CPU, the contents go to the same composited layers: the
//   compositor, which draws the bars' and dialogs' backdrop blur, stays on the GPU.
void tune_web_engine();

}
