// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { click, render, type Rendered } from '../../kit/__tests__/render';
import type { TabKey } from '../tabs';

vi.mock('../workspace-switcher', () => ({ WorkspaceSwitcher: () => <div data-testid="switcher" /> }));
// The tabs module pulls in every screen; the sidebar needs only keys, labels and icons.
vi.mock('../../screens/tasks/tasks-screen', () => ({ TasksScreen: () => null }));

const { AppSidebar } = await import('../app-sidebar');

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

function show(currentTab: TabKey, counts = { overdueTasks: 0, newLeads: 0 }, userLine: string | null = 'Анна', onSelect = vi.fn()) {
  view = render(<AppSidebar currentTab={currentTab} counts={counts} userLine={userLine} onSelect={onSelect} />);
  return onSelect;
}

const entry = (tab: string) => document.querySelector<HTMLButtonElement>(`button[data-tab="${tab}"]`);
const badge = (tab: string) => entry(tab)?.querySelector('[data-slot="count-badge"]') ?? null;
// The hint is the entry's last text when no badge takes its place.
const hint = (tab: string) => {
  const last = entry(tab)?.lastElementChild;
  return last && last.getAttribute('aria-hidden') === 'true' && last.tagName === 'SPAN' ? last.textContent : null;
};

describe('AppSidebar', () => {
  it('lists the groups with their headings and the tabs in display order', () => {
    show('dashboard');
    const nav = document.querySelector('nav');
    const texts = [...(nav?.querySelectorAll(':scope > div') ?? [])].map((group) =>
      [...group.children].map((child) => (child.tagName === 'BUTTON' ? child.getAttribute('data-tab') : child.textContent)).join(','),
    );
    expect(texts).toEqual([
      'dashboard,myday',
      'CRM,deals,leads,companies,contacts,pipelines,catalog,invoices',
      'Производство,projects,tasks,calendar,timesheets,workload,templates',
      'Система,analytics,automations,team,settings',
    ]);
    expect(document.querySelector('aside')?.textContent).toContain('Norvane AI CRM');
  });

  it('marks the active entry and gives every entry its hover title', () => {
    show('deals');
    expect(entry('deals')?.getAttribute('aria-current')).toBe('page');
    expect(entry('leads')?.hasAttribute('aria-current')).toBe(false);
    expect(entry('deals')?.getAttribute('title')).toBe('Сделки · g d');
    expect(entry('templates')?.getAttribute('title')).toBe('Шаблоны задач · g b');
  });

  it.each([
    ['an inactive entry shows the hint', 'dashboard', 'calendar', { overdueTasks: 0, newLeads: 0 }, null, 'g y'],
    ['an active entry without a count shows neither', 'calendar', 'calendar', { overdueTasks: 0, newLeads: 0 }, null, null],
    ['overdue tasks above 99', 'dashboard', 'tasks', { overdueTasks: 100, newLeads: 0 }, ['99+', 'Просроченные задачи'], null],
    ['new leads on the active entry', 'leads', 'leads', { overdueTasks: 0, newLeads: 3 }, ['3', 'Новые лиды'], null],
    ['no count on other tabs', 'dashboard', 'deals', { overdueTasks: 5, newLeads: 5 }, null, 'g d'],
  ])('%s', (_name, current, tab, counts, expectedBadge, expectedHint) => {
    show(current as TabKey, counts);
    const shown = badge(tab);
    expect(shown ? [shown.textContent, shown.getAttribute('title')] : null).toEqual(expectedBadge);
    expect(hint(tab)).toBe(expectedHint);
  });

  it('selects a tab and shows the user line only when there is one', () => {
    const onSelect = show('dashboard', undefined, 'anna@example.ru');
    click(entry('contacts'));
    expect(onSelect).toHaveBeenCalledWith('contacts');
    expect(document.querySelector('aside')?.lastElementChild?.textContent).toBe('anna@example.ru');
    view?.unmount();
    show('dashboard', undefined, null);
    expect(document.querySelector('aside')?.lastElementChild?.textContent).toBe('');
  });
});
