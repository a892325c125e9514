// Colour theme. Local storage is its only source, the root element's "dark"
// class its rendering; every change is announced with a window event.

export type Theme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'norvane.theme';
export const THEME_EVENT = 'norvane:theme';

/**
 * Classic inline script for the boot page's head: sets the "dark" class before
 * the first paint, so a dark user never sees a light frame while the bundle loads.
 * Same rule as readTheme: only the exact text "light" is light.
 */
export const EARLY_THEME_SCRIPT =
  'try{if(localStorage.getItem("norvane.theme")!=="light")document.documentElement.classList.add("dark")}' +
  'catch(e){document.documentElement.classList.add("dark")}';

export function readTheme(): Theme {
  try {
    return localStorage.getItem(THEME_STORAGE_KEY) === 'light' ? 'light' : 'dark';
  } catch {
    return 'dark';
  }
}

export function applyTheme(theme: Theme): void {
  document.documentElement.classList.toggle('dark', theme === 'dark');
  try {
    localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // Without storage the theme still applies for this page.
  }
  window.dispatchEvent(new Event(THEME_EVENT));
}

/** Run once before the first render: applies and rewrites the stored theme. */
export function applyStoredTheme(): void {
  applyTheme(readTheme());
}

export function toggleTheme(): Theme {
  const next: Theme = readTheme() === 'dark' ? 'light' : 'dark';
  applyTheme(next);
  return next;
}

/** Calls `listener` after every theme change, in this document or another one. */
export function subscribeTheme(listener: () => void): () => void {
  const handleStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === THEME_STORAGE_KEY) listener();
  };
  window.addEventListener(THEME_EVENT, listener);
  window.addEventListener('storage', handleStorage);
  return () => {
    window.removeEventListener(THEME_EVENT, listener);
    window.removeEventListener('storage', handleStorage);
  };
}
