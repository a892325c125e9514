// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  EARLY_THEME_SCRIPT,
  THEME_EVENT,
  THEME_STORAGE_KEY,
  applyStoredTheme,
  applyTheme,
  readTheme,
  subscribeTheme,
  toggleTheme,
} from '../theme';

const root = document.documentElement;

describe('theme', () => {
  beforeEach(() => {
    localStorage.clear();
    root.className = '';
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it.each([
    [null, 'dark'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['Light', 'dark'],
    [' light', 'dark'],
    ['', 'dark'],
    ['solarized', 'dark'],
  ])('stored %j reads as %j, and the start rewrites it', (stored, theme) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    expect(readTheme()).toBe(theme);
    applyStoredTheme();
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(theme);
    expect(root.classList.contains('dark')).toBe(theme === 'dark');
  });

  it('sets the class, stores the theme and announces it', () => {
    const heard = vi.fn();
    window.addEventListener(THEME_EVENT, heard);
    applyTheme('dark');
    expect(root.classList.contains('dark')).toBe(true);
    applyTheme('light');
    expect(root.classList.contains('dark')).toBe(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('light');
    expect(heard).toHaveBeenCalledTimes(2);
    window.removeEventListener(THEME_EVENT, heard);
  });

  it('toggles from no stored theme to light, then back to dark', () => {
    expect(toggleTheme()).toBe('light');
    expect(root.classList.contains('dark')).toBe(false);
    expect(toggleTheme()).toBe('dark');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
  });

  it('tells subscribers of own changes and of other documents’ theme changes only', () => {
    const listener = vi.fn();
    const unsubscribe = subscribeTheme(listener);
    applyTheme('light');
    window.dispatchEvent(new StorageEvent('storage', { key: THEME_STORAGE_KEY, newValue: 'dark' }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'norvane.tab', newValue: 'deals' }));
    expect(listener).toHaveBeenCalledTimes(2);
    unsubscribe();
    applyTheme('dark');
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it.each([
    [null, true],
    ['light', false],
    ['dark', true],
    ['LIGHT', true],
  ])('the early boot script with %j stored sets dark: %s', (stored, dark) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    new Function(EARLY_THEME_SCRIPT)();
    expect(root.classList.contains('dark')).toBe(dark);
    expect(readTheme() === 'dark').toBe(dark);
  });

  it('the early boot script falls back to dark when storage is refused', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    new Function(EARLY_THEME_SCRIPT)();
    expect(root.classList.contains('dark')).toBe(true);
    expect(readTheme()).toBe('dark');
  });
});
