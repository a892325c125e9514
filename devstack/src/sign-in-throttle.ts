/**
 * Failed sign-ins, counted per e-mail address and per client address. Once a key has `free` failures, the next
 * attempt must wait `firstWaitMs` after the key's last failure, and each further failure doubles the wait up to
 * `maxWaitMs`. An attempt during a wait is refused without its password being checked. A success clears its
 * e-mail's count and does not count for its address; a key without a failure for `forgetMs` is forgotten.
 */
export const SIGN_IN_THROTTLE = {
  emailFree: 5,
  // One address may be many people (an office behind one router), so it gets more before it waits.
  addressFree: 20,
  firstWaitMs: 1000,
  maxWaitMs: 60_000,
  forgetMs: 15 * 60_000,
  /** Keys kept at most; the least recently failed go first. */
  maxKeys: 10_000,
} as const;

/** No e-mail address is longer; a longer text still gets a counter of its own. */
const EMAIL_KEY_LENGTH = 320;

type Failures = { count: number; lastAt: number };

export type SignInAttempt = { failed(): void; succeeded(): void };

/** For the benchmark that measures the sign-in itself (a test control switches the throttle off). */
export const UNTHROTTLED: SignInAttempt = { failed() {}, succeeded() {} };

export class SignInThrottle {
  private readonly keys = new Map<string, Failures>();

  constructor(private readonly now: () => number = Date.now) {}

  /**
   * The attempt when it may go on, null while the e-mail or the address waits. It counts as a failure from
   * the start, so that guesses sent side by side are counted before their answers come.
   */
  begin(email: string, address: string): SignInAttempt | null {
    const now = this.now();
    const keys: [string, number][] = [
      [`email:${email.trim().toLowerCase().slice(0, EMAIL_KEY_LENGTH)}`, SIGN_IN_THROTTLE.emailFree],
      [`address:${address}`, SIGN_IN_THROTTLE.addressFree],
    ];
    for (const [key, free] of keys) {
      const failures = this.current(key, now);
      if (failures && now < failures.lastAt + waitAfter(failures.count, free)) return null;
    }
    for (const [key] of keys) this.record(key, now);
    const [emailKey, addressKey] = [keys[0]![0], keys[1]![0]];
    return {
      failed: () => {
        for (const [key] of keys) {
          const failures = this.keys.get(key);
          if (failures) failures.lastAt = this.now();
        }
      },
      succeeded: () => {
        this.keys.delete(emailKey);
        const failures = this.keys.get(addressKey);
        if (failures && --failures.count <= 0) this.keys.delete(addressKey);
      },
    };
  }

  clear(): void {
    this.keys.clear();
  }

  private current(key: string, now: number): Failures | undefined {
    const failures = this.keys.get(key);
    if (failures && now - failures.lastAt > SIGN_IN_THROTTLE.forgetMs) {
      this.keys.delete(key);
      return undefined;
    }
    return failures;
  }

  private record(key: string, now: number): void {
    const failures = this.current(key, now) ?? { count: 0, lastAt: now };
    failures.count++;
    failures.lastAt = now;
    // Kept in the order of their last failure, so that the oldest is dropped first.
    this.keys.delete(key);
    this.keys.set(key, failures);
    if (this.keys.size > SIGN_IN_THROTTLE.maxKeys) this.keys.delete(this.keys.keys().next().value!);
  }
}

function waitAfter(count: number, free: number): number {
  if (count < free) return 0;
  return Math.min(SIGN_IN_THROTTLE.firstWaitMs * 2 ** (count - free), SIGN_IN_THROTTLE.maxWaitMs);
}
