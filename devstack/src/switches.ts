/** What the test controls switch on and off; shared by every part of the server. */
export type Switches = {
  failWrites: { status: number; count: number };
  token401: boolean;
  syncCut: boolean;
  backendDown: boolean;
  delayMs: number;
  /** Off only for the sign-in benchmark, which measures the password check itself. */
  signInThrottle: boolean;
};

export function defaultSwitches(): Switches {
  return { failWrites: { status: 0, count: 0 }, token401: false, syncCut: false, backendDown: false, delayMs: 0, signInThrottle: true };
}

/** Puts every switch back in place without replacing the object that the parts hold. */
export function resetSwitches(switches: Switches): void {
  Object.assign(switches, defaultSwitches());
}
