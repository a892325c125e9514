import { isIPv4, isIPv6 } from 'node:net';

/**
 * Failed sign-ins, counted per e-mail address and per client address group (addressGroup). Once a key has
 * `free` failures, the next attempt must wait `firstWaitMs` after the key's last failure, and each further
 * failure doubles the wait up to `maxWaitMs`. An attempt during a wait is refused without its password being
 * checked. A success clears its e-mail's count and does not count for its address; a key without a failure
 * for `forgetMs` is forgotten.
 */
export const SIGN_IN_THROTTLE = {
  emailFree: 5,
  // One address may be many people (an office behind one router), so it gets more before it waits.
  addressFree: 20,
  firstWaitMs: 1000,
  maxWaitMs: 60_000,
  forgetMs: 15 * 60_000,
  /** Keys kept at most. Only a key past its wait is dropped for a new one, the least recently failed first. */
  maxKeys: 10_000,
  /** Keys looked at from the least recently failed for one to drop; when all of them wait, the new key is refused. */
  evictionScan: 100,
} as const;

export type ThrottleLimits = { [K in keyof typeof SIGN_IN_THROTTLE]: number };

/** Password checks at once, and waiting for a turn: all together and per address group. */
export const SIGN_IN_CHECKS = { running: 4, queued: 64, perGroup: 16 } as const;

const LOOPBACK_GROUP = 'loopback';

/** The eight groups of an IPv6 address as numbers, or null; a trailing dotted IPv4 part counts as two. */
function ipv6Groups(address: string): number[] | null {
  const text = address.replace(/(\d+)\.(\d+)\.(\d+)\.(\d+)$/, (_, a: string, b: string, c: string, d: string) =>
    `${((Number(a) << 8) | Number(b)).toString(16)}:${((Number(c) << 8) | Number(d)).toString(16)}`,
  );
  const halves = text.split('::');
  if (halves.length > 2) return null;
  const parse = (half: string) => (half === '' ? [] : half.split(':').map((group) => parseInt(group, 16)));
  const head = parse(halves[0]!);
  const tail = halves.length === 2 ? parse(halves[1]!) : [];
  const fill = 8 - head.length - tail.length;
  if (fill < 0 || (halves.length === 1 && fill !== 0)) return null;
  const groups = [...head, ...Array<number>(fill).fill(0), ...tail];
  return groups.every((group) => Number.isInteger(group) && group >= 0 && group <= 0xffff) ? groups : null;
}

/**
 * The key that a client address counts under: every loopback address is one (a process on this machine may
 * use any of 127.0.0.0/8), an IPv6 address counts by its /64 (what one line is given), an IPv4 address by
 * itself. IPv4 addresses that arrive mapped into IPv6 ("::ffff:127.0.0.1") count as the IPv4 address.
 */
export function addressGroup(address: string): string {
  const bare = address.replace(/%.*$/, '').toLowerCase();
  if (isIPv4(bare)) return bare.startsWith('127.') ? LOOPBACK_GROUP : bare;
  if (!isIPv6(bare)) return `other:${bare}`;
  const groups = ipv6Groups(bare);
  if (!groups) return `other:${bare}`;
  const high = groups.slice(0, 5).every((group) => group === 0);
  if (high && groups[5] === 0xffff) {
    return addressGroup([groups[6]! >> 8, groups[6]! & 0xff, groups[7]! >> 8, groups[7]! & 0xff].join('.'));
  }
  if (high && groups[5] === 0 && groups[6] === 0 && groups[7] === 1) return LOOPBACK_GROUP;
  return `${groups.slice(0, 4).map((group) => group.toString(16)).join(':')}::/64`;
}

/** No e-mail address is longer; a longer text still gets a counter of its own. */
const EMAIL_KEY_LENGTH = 320;

type Failures = { count: number; lastAt: number; free: number };

/**
 * An attempt that may have its password checked. A `refused` one was not counted (no room for a new key): its
 * password is checked all the same, so that its answer takes as long, and the answer is the refusal.
 */
export type SignInAttempt = {
  readonly refused: boolean;
  failed(): void;
  succeeded(): void;
  /** The attempt was turned away before its password was checked: it does not count. */
  withdrawn(): void;
};

/** For the benchmark that measures the sign-in itself (a test control switches the throttle off). */
export const UNTHROTTLED: SignInAttempt = { refused: false, failed() {}, succeeded() {}, withdrawn() {} };

const REFUSED: SignInAttempt = { ...UNTHROTTLED, refused: true };

export class SignInThrottle {
  private readonly keys = new Map<string, Failures>();
  private readonly limits: ThrottleLimits;

  constructor(
    private readonly now: () => number = Date.now,
    limits: Partial<ThrottleLimits> = {},
  ) {
    this.limits = { ...SIGN_IN_THROTTLE, ...limits };
  }

  /** Keys kept now. */
  get size(): number {
    return this.keys.size;
  }

  /**
   * The attempt when it may go on, null while the e-mail or the address waits. It counts as a failure from
   * the start, so that guesses sent side by side are counted before their answers come.
   */
  begin(email: string, address: string): SignInAttempt | null {
    const now = this.now();
    const keys: [string, number][] = [
      [`email:${email.trim().toLowerCase().slice(0, EMAIL_KEY_LENGTH)}`, this.limits.emailFree],
      [`address:${addressGroup(address)}`, this.limits.addressFree],
    ];
    for (const [key] of keys) {
      const failures = this.current(key, now);
      if (failures && waiting(failures, now, this.limits)) return null;
    }
    const own = new Set(keys.map(([key]) => key));
    const fresh = keys.filter(([key]) => !this.keys.has(key)).length;
    if (!this.makeRoom(fresh, own, now)) return REFUSED;
    for (const [key, free] of keys) this.record(key, free, now);
    const [emailKey, addressKey] = [keys[0]![0], keys[1]![0]];
    return {
      refused: false,
      failed: () => {
        for (const [key] of keys) {
          const failures = this.keys.get(key);
          if (failures) failures.lastAt = this.now();
        }
      },
      succeeded: () => {
        this.keys.delete(emailKey);
        this.uncount(addressKey);
      },
      withdrawn: () => {
        for (const [key] of keys) this.uncount(key);
      },
    };
  }

  clear(): void {
    this.keys.clear();
  }

  private uncount(key: string): void {
    const failures = this.keys.get(key);
    if (failures && --failures.count <= 0) this.keys.delete(key);
  }

  private current(key: string, now: number): Failures | undefined {
    const failures = this.keys.get(key);
    if (failures && now - failures.lastAt > this.limits.forgetMs) {
      this.keys.delete(key);
      return undefined;
    }
    return failures;
  }

  private record(key: string, free: number, now: number): void {
    const failures = this.current(key, now) ?? { count: 0, lastAt: now, free };
    failures.count++;
    failures.lastAt = now;
    // Kept in the order of their last failure, so that the oldest is looked at first.
    this.keys.delete(key);
    this.keys.set(key, failures);
  }

  /**
   * Room for `fresh` new keys: drops keys that no longer wait, the least recently failed first. A key that
   * waits is never dropped, since dropping it would let its next guess through at once; nor are the keys of
   * the attempt itself.
   */
  private makeRoom(fresh: number, own: Set<string>, now: number): boolean {
    let over = this.keys.size + fresh - this.limits.maxKeys;
    if (over <= 0) return true;
    let looked = 0;
    for (const [key, failures] of this.keys) {
      if (over <= 0 || looked++ >= this.limits.evictionScan) break;
      if (own.has(key) || waiting(failures, now, this.limits)) continue;
      this.keys.delete(key);
      over--;
    }
    return over <= 0;
  }
}

function waiting(failures: Failures, now: number, limits: ThrottleLimits): boolean {
  if (failures.count < failures.free) return false;
  return now < failures.lastAt + Math.min(limits.firstWaitMs * 2 ** (failures.count - failures.free), limits.maxWaitMs);
}

/**
 * Password checks take the thread pool for tens of milliseconds each, so only a few run at once. The others
 * wait for a turn, taken by address group in rotation, so that a burst from one place delays that place and
 * not everyone; past the bounds, the attempt is turned away at once.
 */
export class PasswordCheckGate {
  private running = 0;
  private queued = 0;
  /** Turns waiting per group; the map's order is the rotation. */
  private readonly waiting = new Map<string, (() => void)[]>();
  private readonly perGroup = new Map<string, number>();

  constructor(private readonly limits: { running: number; queued: number; perGroup: number } = SIGN_IN_CHECKS) {}

  /** Runs check in its turn; 'group' or 'all' when that bound is full, and nothing runs. */
  run<T>(address: string, check: () => Promise<T>): Promise<T> | 'group' | 'all' {
    const group = addressGroup(address);
    const held = this.perGroup.get(group) ?? 0;
    if (held >= this.limits.perGroup) return 'group';
    if (this.running >= this.limits.running && this.queued >= this.limits.queued) return 'all';
    this.perGroup.set(group, held + 1);
    let turn: Promise<void>;
    if (this.running < this.limits.running) {
      this.running++;
      turn = Promise.resolve();
    } else {
      turn = this.enqueue(group);
    }
    return turn.then(check).finally(() => this.release(group));
  }

  private enqueue(group: string): Promise<void> {
    this.queued++;
    return new Promise((resolve) => {
      const turns = this.waiting.get(group);
      if (turns) turns.push(resolve);
      else this.waiting.set(group, [resolve]);
    });
  }

  private release(group: string): void {
    const held = (this.perGroup.get(group) ?? 1) - 1;
    if (held > 0) this.perGroup.set(group, held);
    else this.perGroup.delete(group);
    const next = this.waiting.entries().next();
    if (next.done) {
      this.running--;
      return;
    }
    const [nextGroup, turns] = next.value;
    // The slot passes straight to the next group in the rotation, which goes to the back.
    this.waiting.delete(nextGroup);
    turns.shift()!();
    if (turns.length) this.waiting.set(nextGroup, turns);
    this.queued--;
  }
}
