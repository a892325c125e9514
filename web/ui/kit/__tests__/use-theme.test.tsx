// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { THEME_STORAGE_KEY, applyTheme } from '../theme';
import { useTheme } from '../use-theme';
import { render, type Rendered } from './render';

function ThemeName() {
  return <span>{useTheme()}</span>;
}

describe('useTheme', () => {
  let view: Rendered | null = null;
  afterEach(() => {
    view?.unmount();
    view = null;
    localStorage.clear();
  });

  it('follows the theme event and changes made by another document', () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    view = render(<ThemeName />);
    expect(view.container.textContent).toBe('light');

    act(() => applyTheme('dark'));
    expect(view.container.textContent).toBe('dark');

    act(() => {
      localStorage.setItem(THEME_STORAGE_KEY, 'light');
      window.dispatchEvent(new StorageEvent('storage', { key: THEME_STORAGE_KEY, newValue: 'light' }));
    });
    expect(view.container.textContent).toBe('light');
  });
});
