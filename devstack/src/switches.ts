/** What the test controls switch on and off; shared by every part of the server. */
export type Switches = {
  /**
   * The next `count` writes, after `after` more pass, are answered with `status`: as the backend's
   * JSON refusal, or as a proxy in front of it would (an HTML page, an empty body).
   */
  failWrites: { status: number; count: number; after: number; answer: FailAnswer };
  token401: boolean;
  syncCut: boolean;
  backendDown: boolean;
  delayMs: number;
  /** Off only for the sign-in benchmark, which measures the password check itself. */
  signInThrottle: boolean;
};

export type FailAnswer = 'json' | 'html' | 'empty';

export function defaultSwitches(): Switches {
  return { failWrites: { status: 0, count: 0, after: 0, answer: 'json' }, token401: false, syncCut: false, backendDown: false, delayMs: 0, signInThrottle: true };
}

/** Puts every switch back in place without replacing the object that the parts hold. */
export function resetSwitches(switches: Switches): void {
  Object.assign(switches, defaultSwitches());
}
