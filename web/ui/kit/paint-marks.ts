// Start-up figures: the page notes when a screen's first frame is on the screen, as a performance
// mark (read by the start-up benchmark with performance.getEntriesByName).
export const SIGN_IN_PAINTED = 'norvane:sign-in-painted';
export const SHELL_PAINTED = 'norvane:shell-painted';
export const DASHBOARD_PAINTED = 'norvane:dashboard-painted';

/** Runs a function once the next frame is on the screen. */
export function afterNextPaint(run: () => void): void {
  requestAnimationFrame(() => {
    // The frame paints right after the animation callbacks; a posted message runs once it has.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      run();
    };
    channel.port2.postMessage(null);
  });
}

const marked = (name: string) => performance.getEntriesByName(name, 'mark').length > 0;

/** Marks the end of the next painted frame, once per page and name. */
export function markNextPaint(name: string): void {
  if (typeof performance === 'undefined' || typeof requestAnimationFrame !== 'function' || marked(name)) return;
  afterNextPaint(() => {
    if (!marked(name)) performance.mark(name);
  });
}
