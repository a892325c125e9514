// A part the backend applied but whose answer the page never took would be sent again at the next
// start, over a colleague's edits: an ordinary close of the desktop window waits for the root's mark.
export { WRITE_IN_FLIGHT_ATTRIBUTE, WRITE_RECORDING, whileRecording, withWriteInFlight } from '../session/root-mark';

// Set by the desktop host when its window is closing while a write is in flight: the page then
// starts no further write, so the close waits for the one answer and nothing more.
export const WINDOW_CLOSING_ATTRIBUTE = 'data-window-closing';

/** Whether the desktop window is closing: no new write may start then. */
export function windowClosing(): boolean {
  return typeof document !== 'undefined' && document.documentElement.hasAttribute(WINDOW_CLOSING_ATTRIBUTE);
}
