import { randomBytes } from 'node:crypto';
import { hashPassword, newSessionToken, tokenDigest, verifyPassword } from './auth.js';
import type { Store } from './store.js';

export type SessionUser = {
  id: string;
  name: string | null;
  email: string | null;
  role: string | null;
  organizationId: string;
  organizationName: string;
};

export type Session = { userId: string; organizationId: string; accountId: string; role: string | null };

const SESSION_LIFETIME_MS = 30 * 24 * 3600 * 1000;

/** People, their memberships in organisations, and bearer sessions. */
export class Accounts {
  /** Checked against when the e-mail is unknown, so that the answer takes as long as for a wrong password. */
  private readonly dummyHash = hashPassword(randomBytes(16).toString('hex'));

  constructor(private readonly store: Store) {}

  addOrganization(id: string, name: string): void {
    this.store.stmt('INSERT OR REPLACE INTO organizations (id, name) VALUES (?, ?)').run(id, name);
  }

  /** Salted hashes made in this process, so that reseeding does not pay for scrypt again. */
  private readonly hashes = new Map<string, string>();

  /** Creates the account when the e-mail address is new; returns its id. */
  addAccount(id: string, email: string, password: string): string {
    const existing = this.store.stmt('SELECT id FROM accounts WHERE email = ?').get(email) as { id: string } | undefined;
    if (existing) return existing.id;
    const key = `${email}\u0000${password}`;
    let hash = this.hashes.get(key);
    if (!hash) {
      hash = hashPassword(password);
      this.hashes.set(key, hash);
    }
    this.store.stmt('INSERT INTO accounts (id, email, passwordHash) VALUES (?, ?, ?)').run(id, email, hash);
    return id;
  }

  addMembership(accountId: string, userId: string, organizationId: string): void {
    const position = (this.store.stmt('SELECT COUNT(*) AS n FROM memberships WHERE accountId = ?').get(accountId) as { n: number }).n;
    this.store
      .stmt('INSERT OR REPLACE INTO memberships (userId, accountId, organizationId, position) VALUES (?, ?, ?, ?)')
      .run(userId, accountId, organizationId, position);
  }

  /** Active memberships of the account, in the order they were made. */
  memberships(accountId: string): { userId: string; organizationId: string; organizationName: string }[] {
    return this.store
      .stmt(
        `SELECT m.userId, m.organizationId, o.name AS organizationName FROM memberships m
         JOIN organizations o ON o.id = m.organizationId
         LEFT JOIN "User" u ON u.id = m.userId
         WHERE m.accountId = ? AND COALESCE(u.isActive, 1) <> 0 ORDER BY m.position`,
      )
      .all(accountId) as { userId: string; organizationId: string; organizationName: string }[];
  }

  /** The account's first active membership when the password matches, else null. */
  async checkPassword(email: string, password: string): Promise<{ accountId: string; userId: string | null } | null> {
    const account = this.store.stmt('SELECT id, passwordHash FROM accounts WHERE email = ?').get(email.trim()) as
      | { id: string; passwordHash: string }
      | undefined;
    const matches = await verifyPassword(password, account?.passwordHash ?? this.dummyHash);
    if (!account || !matches) return null;
    return { accountId: account.id, userId: this.memberships(account.id)[0]?.userId ?? null };
  }

  openSession(userId: string): string {
    const token = newSessionToken();
    this.store.stmt('DELETE FROM sessions WHERE expiresAt < ?').run(Date.now());
    this.store.stmt('INSERT INTO sessions (tokenDigest, userId, expiresAt) VALUES (?, ?, ?)').run(tokenDigest(token), userId, Date.now() + SESSION_LIFETIME_MS);
    return token;
  }

  /** The live session of a bearer token: known, not expired, and its membership still active. */
  session(token: string | null): Session | null {
    if (!token) return null;
    const row = this.store
      .stmt(
        `SELECT s.userId, m.organizationId, m.accountId, u.role FROM sessions s
         JOIN memberships m ON m.userId = s.userId
         LEFT JOIN "User" u ON u.id = s.userId
         WHERE s.tokenDigest = ? AND s.expiresAt > ? AND COALESCE(u.isActive, 1) <> 0`,
      )
      .get(tokenDigest(token), Date.now()) as Session | undefined;
    return row ?? null;
  }

  sessionUser(userId: string): SessionUser | null {
    const row = this.store
      .stmt(
        `SELECT m.userId AS id, u.name, u.email, u.role, m.organizationId, o.name AS organizationName
         FROM memberships m JOIN organizations o ON o.id = m.organizationId LEFT JOIN "User" u ON u.id = m.userId
         WHERE m.userId = ?`,
      )
      .get(userId) as SessionUser | undefined;
    return row ?? null;
  }

  /** Sessions of users that a reset removed are gone with them. */
  dropOrphanSessions(): void {
    this.store.stmt('DELETE FROM sessions WHERE userId NOT IN (SELECT userId FROM memberships)').run();
  }
}
