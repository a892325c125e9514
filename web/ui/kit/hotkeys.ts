// The shortcut help shown by the help dialog and the settings screen.

export type HotkeyRow = { keys: string; label: string };
export type HotkeyGroup = { title: string; rows: readonly HotkeyRow[] };

const NAVIGATION_ROWS: readonly [string, string][] = [
  ['o', 'Обзор'],
  ['m', 'Мой день'],
  ['a', 'Аналитика'],
  ['t', 'Задачи'],
  ['y', 'Календарь'],
  ['p', 'Проекты'],
  ['h', 'Таймшиты'],
  ['w', 'Загрузка'],
  ['b', 'Шаблоны задач'],
  ['d', 'Сделки'],
  ['l', 'Лиды'],
  ['v', 'Воронки'],
  ['j', 'Каталог'],
  ['i', 'Счета'],
  ['z', 'Автоматизации'],
  ['c', 'Компании'],
  ['k', 'Контакты'],
  ['u', 'Команда'],
  ['s', 'Настройки'],
];

export const HOTKEY_GROUPS: readonly HotkeyGroup[] = [
  {
    title: 'Общее',
    rows: [
      { keys: '⌘K / Ctrl+K', label: 'Командная палитра (поиск и команды)' },
      { keys: 'n', label: 'Новая запись (по текущему разделу)' },
      { keys: '?', label: 'Эта справка' },
    ],
  },
  {
    title: 'Навигация — нажмите g, затем',
    rows: NAVIGATION_ROWS.map(([letter, label]) => ({ keys: `g ${letter}`, label })),
  },
];
