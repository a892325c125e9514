import { createHash, createHmac, randomBytes, scrypt, scryptSync, timingSafeEqual } from 'node:crypto';
import { promisify } from 'node:util';

const SCRYPT_KEY_LENGTH = 32;
const scryptAsync = promisify(scrypt) as (password: string, salt: Buffer, keyLength: number) => Promise<Buffer>;

/** "scrypt$<salt hex>$<hash hex>" with a fresh random salt. Seeds call it before the server answers anyone. */
export function hashPassword(password: string): string {
  const salt = randomBytes(16);
  const hash = scryptSync(password, salt, SCRYPT_KEY_LENGTH);
  return `scrypt$${salt.toString('hex')}$${hash.toString('hex')}`;
}

/** Runs scrypt on the thread pool, so that sign-ins never hold up the other requests. */
export async function verifyPassword(password: string, stored: string): Promise<boolean> {
  const [kind, saltHex, hashHex] = stored.split('$');
  if (kind !== 'scrypt' || !saltHex || !hashHex) return false;
  const expected = Buffer.from(hashHex, 'hex');
  const actual = await scryptAsync(password, Buffer.from(saltHex, 'hex'), expected.length);
  return timingSafeEqual(actual, expected);
}

/** A random opaque bearer token; only its digest is stored. */
export function newSessionToken(): string {
  return randomBytes(32).toString('base64url');
}

export function tokenDigest(token: string): string {
  return createHash('sha256').update(token).digest('hex');
}

export type SyncClaims = { sub: string; org: string; iat: number; exp: number; aud: string };

const JWT_AUDIENCE = 'norvane-sync';

function b64url(data: Buffer | string): string {
  return Buffer.from(data).toString('base64url');
}

export function signSyncToken(secret: Buffer, userId: string, orgId: string, ttlSeconds: number): string {
  const now = Math.floor(Date.now() / 1000);
  const claims: SyncClaims = { sub: userId, org: orgId, iat: now, exp: now + ttlSeconds, aud: JWT_AUDIENCE };
  const head = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const body = b64url(JSON.stringify(claims));
  const mac = createHmac('sha256', secret).update(`${head}.${body}`).digest();
  return `${head}.${body}.${b64url(mac)}`;
}

export type VerifyResult = { ok: true; claims: SyncClaims } | { ok: false; reason: string };

export function verifySyncToken(secret: Buffer, token: string): VerifyResult {
  const parts = token.split('.');
  if (parts.length !== 3) return { ok: false, reason: 'malformed token' };
  const [head, body, mac] = parts as [string, string, string];
  let header: { alg?: unknown };
  let claims: Partial<SyncClaims>;
  try {
    header = JSON.parse(Buffer.from(head, 'base64url').toString('utf8'));
    claims = JSON.parse(Buffer.from(body, 'base64url').toString('utf8'));
  } catch {
    return { ok: false, reason: 'malformed token' };
  }
  if (header.alg !== 'HS256') return { ok: false, reason: 'unsupported algorithm' };
  const expected = createHmac('sha256', secret).update(`${head}.${body}`).digest();
  const given = Buffer.from(mac, 'base64url');
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) {
    return { ok: false, reason: 'bad signature' };
  }
  if (claims.aud !== JWT_AUDIENCE || typeof claims.sub !== 'string' || typeof claims.org !== 'string') {
    return { ok: false, reason: 'missing claims' };
  }
  if (typeof claims.exp !== 'number' || claims.exp <= Date.now() / 1000) return { ok: false, reason: 'token expired' };
  return { ok: true, claims: claims as SyncClaims };
}

/** Authorization header value "Bearer x" / "Token x" → x. */
export function bearer(header: string | undefined, scheme: 'Bearer' | 'Token'): string | null {
  if (!header) return null;
  const prefix = `${scheme} `;
  if (!header.startsWith(prefix)) return null;
  const token = header.slice(prefix.length).trim();
  return token === '' ? null : token;
}
