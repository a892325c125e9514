import { describe, expect, it } from 'vitest';
import { isPaletteToggle, keyCharacter } from '../keys';
import { decideShortcut, type ShortcutKey } from '../shortcuts';
import type { TabKey } from '../tabs';

const key = (k: string, extra: Partial<ShortcutKey> = {}): ShortcutKey => ({
  key: k,
  code: '',
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...extra,
});

// Runs a sequence of [key, time] presses and collects the actions.
function run(presses: [ShortcutKey, number][], currentTab: TabKey = 'dashboard', blocked = false) {
  let lastG = 0;
  return presses.map(([event, now]) => {
    const decision = decideShortcut(event, { lastG, now, currentTab, blocked });
    lastG = decision.lastG;
    return decision;
  });
}

describe('decideShortcut', () => {
  it.each<[string, [ShortcutKey, number][], unknown]>([
    ['g d within the window', [[key('g'), 1000], [key('d'), 2199]], { type: 'navigate', tab: 'deals' }],
    ['g d at the window', [[key('g'), 1000], [key('d'), 2200]], { type: 'none' }],
    ['g x d', [[key('g'), 1000], [key('x'), 1100], [key('d'), 1200]], { type: 'none' }],
    ['g n opens nothing', [[key('g'), 1000], [key('n'), 1100]], { type: 'none' }],
    ['g g d', [[key('g'), 1000], [key('g'), 2000], [key('d'), 2500]], { type: 'navigate', tab: 'deals' }],
    ['shift G then D', [[key('G', { shiftKey: true } as Partial<ShortcutKey>), 10], [key('D'), 20]], { type: 'navigate', tab: 'deals' }],
    ['g, the Shift key, then D', [[key('g'), 10], [key('Shift'), 20], [key('D'), 30]], { type: 'navigate', tab: 'deals' }],
    ['g, the Shift key, then ?', [[key('g'), 10], [key('Shift'), 20], [key('?'), 30]], { type: 'help' }],
    ['g, Control, then d', [[key('g'), 10], [key('Control', { ctrlKey: true }), 20], [key('d'), 30]], { type: 'navigate', tab: 'deals' }],
    ['russian layout: п в', [[key('п', { code: 'KeyG' }), 10], [key('в', { code: 'KeyD' }), 20]], { type: 'navigate', tab: 'deals' }],
    ['help', [[key('?'), 10]], { type: 'help' }],
    ['n on dashboard', [[key('n'), 10]], { type: 'quick-create', mode: 'task' }],
    ['n on russian layout', [[key('т', { code: 'KeyN' }), 10]], { type: 'quick-create', mode: 'task' }],
    ['ctrl+g then d', [[key('g', { ctrlKey: true }), 10], [key('d'), 20]], { type: 'none' }],
    ['alt+n', [[key('n', { altKey: true }), 10]], { type: 'none' }],
  ])('%s', (_name, presses, expected) => {
    expect(run(presses).at(-1)?.action).toEqual(expected);
  });

  it.each<[TabKey, string]>([
    ['deals', 'deal'],
    ['leads', 'lead'],
    ['settings', 'task'],
    ['tasks', 'task'],
  ])('n on %s opens %s', (tab, mode) => {
    expect(run([[key('n'), 5]], tab)[0].action).toEqual({ type: 'quick-create', mode });
  });

  it('suppresses the default effect only when it acts', () => {
    const [g, d] = run([[key('g'), 1], [key('d'), 2]]);
    expect(g.preventDefault).toBe(false);
    expect(d.preventDefault).toBe(true);
    expect(run([[key('x'), 1]])[0].preventDefault).toBe(false);
  });

  it('does nothing while a field, dialog or list has the key', () => {
    const [, d] = run([[key('g'), 1], [key('d'), 2]], 'dashboard', true);
    expect(d.action).toEqual({ type: 'none' });
    expect(run([[key('?'), 1]], 'dashboard', true)[0].action).toEqual({ type: 'none' });
  });
});

describe('keyCharacter', () => {
  it.each([
    [{ key: 'K', code: 'KeyK' }, 'k'],
    [{ key: 'л', code: 'KeyK' }, 'k'],
    [{ key: 'Л', code: 'KeyK' }, 'k'],
    [{ key: 'ё', code: 'Backquote' }, 'ё'],
    [{ key: 'k', code: 'KeyL' }, 'k'],
    [{ key: 'Enter', code: 'Enter' }, 'enter'],
  ])('%o gives %s', (event, expected) => {
    expect(keyCharacter(event)).toBe(expected);
  });

  it('toggles the palette with Ctrl or Command and K on any layout', () => {
    expect(isPaletteToggle({ key: 'k', code: 'KeyK', ctrlKey: true, metaKey: false })).toBe(true);
    expect(isPaletteToggle({ key: 'л', code: 'KeyK', ctrlKey: false, metaKey: true })).toBe(true);
    expect(isPaletteToggle({ key: 'k', code: 'KeyK', ctrlKey: false, metaKey: false })).toBe(false);
  });
});
