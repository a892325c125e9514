import { describe, expect, it } from 'vitest';
import { APP_TABS } from '../app-tabs';
import { HOTKEY_GROUPS } from '../../kit/hotkeys';
import { SIDEBAR_GROUPS, TAB_KEYS, TAB_SHORTCUTS, readStoredTab, storeTab, tabForShortcut } from '../tabs';

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
}

describe('tabs', () => {
  it('lists the nineteen tabs in order with their labels', () => {
    expect(APP_TABS.map((tab) => `${tab.key}:${tab.label}`)).toEqual([
      'dashboard:Обзор', 'myday:Мой день', 'analytics:Аналитика', 'tasks:Задачи', 'projects:Проекты',
      'calendar:Календарь', 'timesheets:Таймшиты', 'workload:Загрузка', 'templates:Шаблоны задач',
      'deals:Сделки', 'leads:Лиды', 'pipelines:Воронки', 'catalog:Каталог', 'invoices:Счета',
      'automations:Автоматизации', 'companies:Компании', 'contacts:Контакты', 'team:Команда', 'settings:Настройки',
    ]);
  });

  it('puts every tab in exactly one sidebar group', () => {
    const grouped = SIDEBAR_GROUPS.flatMap((group) => group.tabs);
    expect([...grouped].sort()).toEqual([...TAB_KEYS].sort());
    expect(SIDEBAR_GROUPS.map((group) => group.heading)).toEqual([null, 'CRM', 'Производство', 'Система']);
  });

  it('gives every tab its own letter, never g or n', () => {
    const letters = Object.values(TAB_SHORTCUTS);
    expect(new Set(letters).size).toBe(19);
    expect(letters).not.toContain('g');
    expect(letters).not.toContain('n');
    expect(tabForShortcut('y')).toBe('calendar');
    expect(tabForShortcut('x')).toBeNull();
  });

  it('keeps the help table in step with the shortcuts', () => {
    const nav = HOTKEY_GROUPS[1].rows;
    expect(nav).toHaveLength(19);
    for (const row of nav) {
      const tab = tabForShortcut(row.keys.slice(2));
      expect(APP_TABS.find((t) => t.key === tab)?.label).toBe(row.label);
    }
    expect(nav.slice(3, 6).map((r) => r.keys)).toEqual(['g t', 'g y', 'g p']);
  });

  it.each([
    [undefined, 'dashboard'],
    ['deals', 'deals'],
    ['Deals', 'dashboard'],
    ['reports', 'dashboard'],
    ['', 'dashboard'],
  ])('reads stored tab %s as %s', (stored, expected) => {
    const storage = memoryStorage(stored === undefined ? {} : { 'norvane.tab': stored });
    expect(readStoredTab(storage)).toBe(expected);
  });

  it('survives a storage that throws', () => {
    const broken = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('full'); } };
    expect(readStoredTab(broken)).toBe('dashboard');
    expect(() => storeTab('leads', broken)).not.toThrow();
    const storage = memoryStorage();
    storeTab('leads', storage);
    expect(storage.data.get('norvane.tab')).toBe('leads');
  });
});
