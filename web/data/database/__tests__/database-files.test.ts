import { describe, expect, it } from 'vitest';
import { knownDatabaseFile, likelyDatabaseFile, resolveDatabaseFile, sanitizeOrgId } from '../database-files';
import { memorySafeStorage } from '../../__tests__/fakes';

const MAP_KEY = 'norvane.dbfiles';
const long = 'a'.repeat(40);

describe('sanitizeOrgId', () => {
  it.each([
    ['org-1', 'org-1'],
    ['org:1/a b', 'org1ab'],
    ['орг_42', '42'],
    [`${long}XYZ`, long],
    ['', ''],
  ])('%s → %s', (input, expected) => {
    expect(sanitizeOrgId(input)).toBe(expected);
  });
});

describe('resolveDatabaseFile', () => {
  it('gives the default file to the first organisation and a named file to the second, and keeps both', () => {
    const storage = memorySafeStorage();
    expect(resolveDatabaseFile('org-a', storage)).toBe('norvane-crm.db');
    expect(resolveDatabaseFile('org-b', storage)).toBe('norvane-crm-org-b.db');
    expect(resolveDatabaseFile('org-a', storage)).toBe('norvane-crm.db');
    expect(resolveDatabaseFile('org-b', storage)).toBe('norvane-crm-org-b.db');
    expect(JSON.parse(storage.get(MAP_KEY)!)).toEqual({ 'org-a': 'norvane-crm.db', 'org-b': 'norvane-crm-org-b.db' });
  });

  it.each([[null], ['']])('without an organisation (%j) gives the default file and records nothing', (orgId) => {
    const storage = memorySafeStorage();
    expect(resolveDatabaseFile(orgId, storage)).toBe('norvane-crm.db');
    expect(storage.get(MAP_KEY)).toBeNull();
  });

  it.each([
    ['":" and "/" are dropped', 'org:1/x', 'norvane-crm-org1x.db'],
    ['ids cut at 40 kept characters', `${long}-tail`, `norvane-crm-${long}.db`],
  ])('%s', (_name, orgId, file) => {
    const storage = memorySafeStorage({ [MAP_KEY]: JSON.stringify({ first: 'norvane-crm.db' }) });
    expect(resolveDatabaseFile(orgId, storage)).toBe(file);
  });

  it('shares one file between ids that differ only in removed characters or after the 40th', () => {
    const storage = memorySafeStorage({ [MAP_KEY]: JSON.stringify({ first: 'norvane-crm.db' }) });
    expect(resolveDatabaseFile('org:1', storage)).toBe(resolveDatabaseFile('org/1', storage));
    expect(resolveDatabaseFile(`${long}1`, storage)).toBe(resolveDatabaseFile(`${long}2`, storage));
  });

  it.each([['[1,2]'], ['null'], ['"text"'], ['not json'], ['42']])(
    'a map stored as %s reads as empty and is overwritten',
    (stored) => {
      const storage = memorySafeStorage({ [MAP_KEY]: stored });
      expect(resolveDatabaseFile('org-c', storage)).toBe('norvane-crm.db');
      expect(JSON.parse(storage.get(MAP_KEY)!)).toEqual({ 'org-c': 'norvane-crm.db' });
    },
  );

  it('an id named like an Object member is an ordinary organisation', () => {
    const storage = memorySafeStorage({ [MAP_KEY]: JSON.stringify({ first: 'norvane-crm.db' }) });
    expect(resolveDatabaseFile('constructor', storage)).toBe('norvane-crm-constructor.db');
  });
});

describe('knownDatabaseFile', () => {
  it('names the file of a recorded organisation, the default without one, and null for a new one', () => {
    const storage = memorySafeStorage({ [MAP_KEY]: JSON.stringify({ a: 'norvane-crm.db', b: 'norvane-crm-b.db' }) });
    expect([knownDatabaseFile('b', storage), knownDatabaseFile(null, storage), knownDatabaseFile('c', storage)]).toEqual([
      'norvane-crm-b.db',
      'norvane-crm.db',
      null,
    ]);
    expect(JSON.parse(storage.get(MAP_KEY)!)).toEqual({ a: 'norvane-crm.db', b: 'norvane-crm-b.db' });
  });
});

describe('likelyDatabaseFile', () => {
  it('names the file the first organisation will take, then that organisation\'s, then none once there are two; records nothing', () => {
    const storage = memorySafeStorage();
    expect(likelyDatabaseFile(storage)).toBe('norvane-crm.db');
    expect(storage.get(MAP_KEY)).toBeNull();
    // The file that the first organisation then gets is the one that was opened for it.
    expect(resolveDatabaseFile('org-a', storage)).toBe('norvane-crm.db');
    expect(likelyDatabaseFile(storage)).toBe('norvane-crm.db');
    resolveDatabaseFile('org-b', storage);
    expect(likelyDatabaseFile(storage)).toBeNull();
    expect(Object.keys(JSON.parse(storage.get(MAP_KEY)!))).toEqual(['org-a', 'org-b']);
  });

  it.each([
    ['a map that is not an object', '[1, 2]', 'norvane-crm.db'],
    ['an only organisation on a file of its own', JSON.stringify({ x: 'norvane-crm-x.db' }), 'norvane-crm-x.db'],
  ])('with %s: %s', (_, text, expected) => {
    expect(likelyDatabaseFile(memorySafeStorage({ [MAP_KEY]: text }))).toBe(expected);
  });
});
