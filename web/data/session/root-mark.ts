// While the page has work that an ordinary close of the desktop window should wait for, the page's
// root element carries this attribute: a write to the backend on its way, or the session on its way
// into the vault file. The desktop host reads it, as it reads the theme's class, and holds the close
// for a bounded time that depends on the attribute's value.
export const WRITE_IN_FLIGHT_ATTRIBUTE = 'data-write-in-flight';
// From the moment a write's answer arrived until what it settled is committed: the host's close waits
// longer for an answer in hand than for one still on its way.
export const WRITE_RECORDING = 'recording';
// While the session is being written to the vault file (the save derives the file's key, which takes
// a second or more): closed before its end, the next start would ask for the sign-in again.
export const VAULT_SAVING = 'saving';

let sending = 0;
let recording = 0;
let saving = 0;

function mark(): void {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  if (sending === 0 && saving === 0) root.removeAttribute(WRITE_IN_FLIGHT_ATTRIBUTE);
  else root.setAttribute(WRITE_IN_FLIGHT_ATTRIBUTE, recording > 0 ? WRITE_RECORDING : saving > 0 ? VAULT_SAVING : '');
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

/** Runs a write to the backend with the root marked for as long as it runs. */
export function withWriteInFlight<Result>(run: () => Promise<Result>): Promise<Result> {
  return counted((by) => (sending += by), run);
}

/** Inside `withWriteInFlight`: records what an answer that arrived settled, with the root saying so. */
export function whileRecording<Result>(run: () => Promise<Result>): Promise<Result> {
  return counted((by) => (recording += by), run);
}

/** Runs a write of the vault file with the root marked for as long as it runs. */
export function whileSavingVault<Result>(run: () => Promise<Result>): Promise<Result> {
  return counted((by) => (saving += by), run);
}
