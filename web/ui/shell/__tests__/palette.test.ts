import { describe, expect, it, vi } from 'vitest';
import { buildShellCommands } from '../palette-commands';
import { buildPaletteEntries, emptyListText, moveHighlight } from '../palette-entries';
import { PALETTE_RECORD_KIND_KEYS, type PaletteRecordKind } from '../palette-kinds';
import { paletteRecents, type RecentEntry } from '../palette-recents';
import { IDLE_STATEMENT, paletteSearchStatement, searchPatterns } from '../palette-search';

function memoryStorage() {
  const data = new Map<string, string>();
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
}

const actions = () => ({ navigate: vi.fn(), quickCreate: vi.fn(), toggleTheme: vi.fn(), signOut: vi.fn() });
const ALL = PALETTE_RECORD_KIND_KEYS;
const MANAGERLESS = ALL.filter((kind) => kind !== 'invoices');

describe('paletteRecents', () => {
  it('keeps 8 distinct entries, newest first, per organisation', () => {
    const storage = memoryStorage();
    for (let i = 1; i <= 9; i += 1) paletteRecents.push('org1', { type: 'deals', id: `d${i}`, label: `Сделка ${i}` }, storage);
    paletteRecents.push('org1', { type: 'deals', id: 'd5', label: 'Сделка 5' }, storage);
    const ids = paletteRecents.read('org1', storage).map((entry) => entry.id);
    expect(ids).toEqual(['d5', 'd9', 'd8', 'd7', 'd6', 'd4', 'd3', 'd2']);
    expect(paletteRecents.read('org2', storage)).toEqual([]);
    expect([...storage.data.keys()]).toEqual(['norvane.recents.org1']);
  });

  it('treats the same id of another kind as another entry', () => {
    const storage = memoryStorage();
    paletteRecents.push('o', { type: 'deals', id: 'x', label: 'a' }, storage);
    paletteRecents.push('o', { type: 'tasks', id: 'x', label: 'b' }, storage);
    expect(paletteRecents.read('o', storage)).toHaveLength(2);
  });

  it('keeps nothing without an organisation', () => {
    const storage = memoryStorage();
    paletteRecents.push(null, { type: 'deals', id: 'x', label: 'a' }, storage);
    paletteRecents.push('', { type: 'deals', id: 'x', label: 'a' }, storage);
    expect(storage.data.size).toBe(0);
    expect(paletteRecents.read(null, storage)).toEqual([]);
  });

  it.each([
    ['not json', []],
    ['{"type":"deals"}', []],
    ['null', []],
    [
      JSON.stringify([
        { type: 'deals', id: 'ok', label: 'Хорошая', extra: 1 },
        { type: 'reports', id: 'r', label: 'Чужой вид' },
        { type: 'deals', id: 5, label: 'Число' },
        { type: 'deals', id: 'nolabel' },
        { type: 'deals', id: 'objlabel', label: { html: '<b>' } },
        'text',
        null,
      ]),
      [{ type: 'deals', id: 'ok', label: 'Хорошая' }],
    ],
  ])('reads stored %s', (stored, expected) => {
    const storage = memoryStorage();
    storage.data.set('norvane.recents.o', stored);
    expect(paletteRecents.read('o', storage)).toEqual(expected);
  });

  it('ignores a storage that refuses writes', () => {
    const storage = { getItem: () => null, setItem: () => { throw new Error('quota'); } };
    expect(() => paletteRecents.push('o', { type: 'deals', id: 'x', label: 'a' }, storage)).not.toThrow();
  });
});

describe('shell commands', () => {
  it('lists create, navigation, theme and sign-out in order', () => {
    const commands = buildShellCommands(actions());
    expect(commands.map((c) => c.id)).toEqual([
      'new-task', 'new-deal', 'new-lead',
      'nav-dashboard', 'nav-myday', 'nav-analytics', 'nav-tasks', 'nav-projects', 'nav-calendar', 'nav-timesheets',
      'nav-workload', 'nav-templates', 'nav-deals', 'nav-leads', 'nav-pipelines', 'nav-catalog', 'nav-invoices',
      'nav-automations', 'nav-companies', 'nav-contacts', 'nav-team', 'nav-settings',
      'theme', 'logout',
    ]);
    expect(commands[3]).toMatchObject({ label: 'Перейти: Обзор', keywords: 'Обзор' });
  });

  it('runs what each command names', () => {
    const a = actions();
    const commands = buildShellCommands(a);
    commands.find((c) => c.id === 'new-lead')?.run();
    commands.find((c) => c.id === 'nav-leads')?.run();
    commands.find((c) => c.id === 'logout')?.run();
    expect(a.quickCreate).toHaveBeenCalledWith('lead');
    expect(a.navigate).toHaveBeenCalledWith('leads');
    expect(a.signOut).toHaveBeenCalledTimes(1);
  });
});

describe('buildPaletteEntries', () => {
  const recents: RecentEntry[] = [
    { type: 'invoices', id: 'i1', label: 'СЧ-1' },
    { type: 'deals', id: 'd1', label: 'Поставка' },
  ];
  const base = (query: string, allowedKinds: readonly PaletteRecordKind[] = ALL) => ({
    query,
    commands: buildShellCommands(actions()),
    records: {
      tasks: [{ id: 't1', label: 'Позвонить', sub: null }],
      deals: [{ id: 'd2', label: '', sub: null }],
      invoices: [{ id: 'i2', label: 'СЧ-2', sub: 'ООО Ромашка' }],
    },
    recents,
    allowedKinds,
    openRecord: vi.fn(),
  });

  it('shows recents then all commands for an empty query', () => {
    const entries = buildPaletteEntries(base('   '));
    expect(entries.slice(0, 2).map((e) => [e.label, e.tag])).toEqual([['СЧ-1', 'Недавнее'], ['Поставка', 'Недавнее']]);
    expect(entries).toHaveLength(2 + 24);
  });

  it('hides invoices and their recents from roles that may not open them', () => {
    const empty = buildPaletteEntries(base('', MANAGERLESS));
    expect(empty.filter((e) => e.tag === 'Недавнее').map((e) => e.label)).toEqual(['Поставка']);
    const found = buildPaletteEntries(base('сч', MANAGERLESS));
    expect(found.some((e) => e.tag === 'Счета')).toBe(false);
  });

  it('lists matching commands, then records in kind order', () => {
    const input = base('ЗАДАЧ');
    const entries = buildPaletteEntries(input);
    expect(entries.map((e) => `${e.tag}:${e.label}`)).toEqual([
      'Команда:Новая задача', 'Команда:Перейти: Задачи', 'Команда:Перейти: Шаблоны задач',
      'Сделки:—', 'Задачи:Позвонить', 'Счета:СЧ-2',
    ]);
    entries[3].run();
    expect(input.openRecord).toHaveBeenCalledWith({ type: 'deals', id: 'd2', label: '—' });
    expect(entries[5].sub).toBe('ООО Ромашка');
  });

  it('matches command keywords', () => {
    expect(buildPaletteEntries(base('dark')).map((e) => e.label)).toContain('Переключить тему');
  });

  it.each([
    ['', 'Введите минимум 2 символа для поиска записей.'],
    ['  a ', 'Введите минимум 2 символа для поиска записей.'],
    ['ab', 'Ничего не найдено.'],
  ])('empty text for %j', (query, text) => {
    expect(emptyListText(query)).toBe(text);
  });

  it.each([[0, 3, 1, 1], [2, 3, 1, 2], [0, 3, -1, 0], [0, 0, 1, 0]])('highlight %s of %s moved %s is %s', (i, n, d, expected) => {
    expect(moveHighlight(i, n, d as 1 | -1)).toBe(expected);
  });
});

describe('paletteSearchStatement', () => {
  it('folds the query into four case forms', () => {
    expect(searchPatterns('иВАН')).toEqual(['%иВАН%', '%иван%', '%ИВАН%', '%Иван%']);
  });

  it('searches nothing below two characters', () => {
    expect(paletteSearchStatement('deals', '  a ')).toBe(IDLE_STATEMENT);
    expect(paletteSearchStatement('invoices', 'счёт', false)).toBe(IDLE_STATEMENT);
  });

  it('binds the patterns for every column and never the text itself', () => {
    const statement = paletteSearchStatement('leads', "o'; DROP");
    expect(statement.sql).not.toContain('DROP');
    expect(statement.params).toHaveLength(12);
    expect(statement.sql.match(/\?/g)).toHaveLength(12);
    expect(statement.sql).toContain('LIMIT 5');
  });
});
