// Tab keys, labels, sidebar groups and the last-tab storage of the main window.

export const TAB_KEYS = [
  'dashboard',
  'myday',
  'analytics',
  'tasks',
  'projects',
  'calendar',
  'timesheets',
  'workload',
  'templates',
  'deals',
  'leads',
  'pipelines',
  'catalog',
  'invoices',
  'automations',
  'companies',
  'contacts',
  'team',
  'settings',
] as const;

export type TabKey = (typeof TAB_KEYS)[number];

export const DEFAULT_TAB: TabKey = 'dashboard';

export const TAB_LABELS: Record<TabKey, string> = {
  dashboard: 'Обзор',
  myday: 'Мой день',
  analytics: 'Аналитика',
  tasks: 'Задачи',
  projects: 'Проекты',
  calendar: 'Календарь',
  timesheets: 'Таймшиты',
  workload: 'Загрузка',
  templates: 'Шаблоны задач',
  deals: 'Сделки',
  leads: 'Лиды',
  pipelines: 'Воронки',
  catalog: 'Каталог',
  invoices: 'Счета',
  automations: 'Автоматизации',
  companies: 'Компании',
  contacts: 'Контакты',
  team: 'Команда',
  settings: 'Настройки',
};

// The letter typed after "g" to jump to a tab. No tab takes "g" or "n".
export const TAB_SHORTCUTS: Record<TabKey, string> = {
  dashboard: 'o',
  myday: 'm',
  analytics: 'a',
  tasks: 't',
  calendar: 'y',
  projects: 'p',
  timesheets: 'h',
  workload: 'w',
  templates: 'b',
  deals: 'd',
  leads: 'l',
  pipelines: 'v',
  catalog: 'j',
  invoices: 'i',
  automations: 'z',
  companies: 'c',
  contacts: 'k',
  team: 'u',
  settings: 's',
};

export type SidebarGroup = { heading: string | null; tabs: readonly TabKey[] };

export const SIDEBAR_GROUPS: readonly SidebarGroup[] = [
  { heading: null, tabs: ['dashboard', 'myday'] },
  { heading: 'CRM', tabs: ['deals', 'leads', 'companies', 'contacts', 'pipelines', 'catalog', 'invoices'] },
  { heading: 'Производство', tabs: ['projects', 'tasks', 'calendar', 'timesheets', 'workload', 'templates'] },
  { heading: 'Система', tabs: ['analytics', 'automations', 'team', 'settings'] },
];

export const TAB_STORAGE_KEY = 'norvane.tab';

export function isTabKey(value: unknown): value is TabKey {
  return typeof value === 'string' && (TAB_KEYS as readonly string[]).includes(value);
}

export function toTabKey(value: unknown): TabKey {
  return isTabKey(value) ? value : DEFAULT_TAB;
}

export function tabForShortcut(letter: string): TabKey | null {
  for (const key of TAB_KEYS) {
    if (TAB_SHORTCUTS[key] === letter) return key;
  }
  return null;
}

export function readStoredTab(storage: Pick<Storage, 'getItem'> | null = safeLocalStorage()): TabKey {
  try {
    return toTabKey(storage?.getItem(TAB_STORAGE_KEY));
  } catch {
    return DEFAULT_TAB;
  }
}

export function storeTab(tab: TabKey, storage: Pick<Storage, 'setItem'> | null = safeLocalStorage()): void {
  try {
    storage?.setItem(TAB_STORAGE_KEY, tab);
  } catch {
    // The tab simply is not remembered across restarts.
  }
}

function safeLocalStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}
