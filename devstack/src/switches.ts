import { sleep } from './http-io.js';

/** What the test controls switch on and off; shared by every part of the server. */
export type Switches = {
  /**
   * The next `count` writes, after `after` more pass, are answered with `status`: as the backend's
   * JSON refusal, or as a proxy in front of it would (an HTML page, an empty body), or as a captive
   * portal would (a redirect to a sign-in page of its own).
   */
  failWrites: { status: number; count: number; after: number; answer: FailAnswer };
  /** Above 0: write requests of a larger body get a proxy's HTML 413 (its body limit), never reaching the backend. */
  proxyBodyLimit: number;
  token401: boolean;
  syncCut: boolean;
  backendDown: boolean;
  delayMs: number;
  /** With a delay: only the write endpoint's answers wait, after the write is applied (an answer held on its way). */
  delayAnswers: boolean;
  /** Grows with every delay lifted with `release`: requests already waiting then go at once. */
  delayReleases: number;
  /** How many requests the delay holds now: a test waits for its request to be held before it lifts the delay. */
  delayHeld: number;
  /** Off only for the sign-in benchmark, which measures the password check itself. */
  signInThrottle: boolean;
  /** Above 0: streams opened from now on send data lines of at most this many bytes (for benchmarks of the line size). */
  lineBytes: number;
};

/** The longest hold of the delay control. */
export const MAX_DELAY_MS = 120_000;

/** Waits the delay set, or less when a release comes meanwhile, so that a test can hold a request and let it go. */
export async function holdWhileDelayed(switches: Switches): Promise<void> {
  const end = Date.now() + switches.delayMs;
  const releases = switches.delayReleases;
  switches.delayHeld += 1;
  try {
    while (switches.delayReleases === releases && Date.now() < end) await sleep(Math.min(50, end - Date.now()));
  } finally {
    switches.delayHeld -= 1;
  }
}

export type FailAnswer = 'json' | 'html' | 'empty' | 'redirect';

export function defaultSwitches(): Switches {
  return { failWrites: { status: 0, count: 0, after: 0, answer: 'json' }, proxyBodyLimit: 0, token401: false, syncCut: false, backendDown: false, delayMs: 0, delayAnswers: false, delayReleases: 0, delayHeld: 0, signInThrottle: true, lineBytes: 0 };
}

/** Puts every switch back in place without replacing the object that the parts hold. */
export function resetSwitches(switches: Switches): void {
  // Requests still held are counted down as they go.
  Object.assign(switches, defaultSwitches(), { delayHeld: switches.delayHeld });
}
