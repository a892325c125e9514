// While a write to the backend is on its way, and until what its answer settled is recorded, the
// page's root element carries this attribute. The desktop host reads it, as it reads the theme's
// class, and holds an ordinary close of its window for a few seconds: a part the backend applied but
// whose answer the page never took would be sent again at the next start, over a colleague's edits.
export const WRITE_IN_FLIGHT_ATTRIBUTE = 'data-write-in-flight';
// The attribute's value from the moment an answer arrived until what it settled is committed: the
// host's close waits longer for an answer in hand than for one still on its way.
export const WRITE_RECORDING = 'recording';
// Set by the desktop host when its window is closing while a write is in flight: the page then
// starts no further write, so the close waits for the one answer and nothing more.
export const WINDOW_CLOSING_ATTRIBUTE = 'data-window-closing';

let running = 0;
let recording = 0;

function mark(): void {
  if (typeof document === 'undefined') return;
  if (running > 0) document.documentElement.setAttribute(WRITE_IN_FLIGHT_ATTRIBUTE, recording > 0 ? WRITE_RECORDING : '');
  else document.documentElement.removeAttribute(WRITE_IN_FLIGHT_ATTRIBUTE);
}

async function counted<Result>(add: (by: number) => void, run: () => Promise<Result>): Promise<Result> {
  add(1);
  mark();
  try {
    return await run();
  } finally {
    add(-1);
    mark();
  }
}

/** Runs an upload with the root marked for as long as it runs. */
export function withWriteInFlight<Result>(run: () => Promise<Result>): Promise<Result> {
  return counted((by) => (running += by), run);
}

/** Inside `withWriteInFlight`: records what an answer that arrived settled, with the root saying so. */
export function whileRecording<Result>(run: () => Promise<Result>): Promise<Result> {
  return counted((by) => (recording += by), run);
}

/** Whether the desktop window is closing: no new write may start then. */
export function windowClosing(): boolean {
  return typeof document !== 'undefined' && document.documentElement.hasAttribute(WINDOW_CLOSING_ATTRIBUTE);
}
