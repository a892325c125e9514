import { useSyncExternalStore } from 'react';
import { readTheme, subscribeTheme, type Theme } from './theme';

/** The current theme, re-read on every "norvane:theme" and "storage" event. */
export function useTheme(): Theme {
  return useSyncExternalStore(subscribeTheme, readTheme, () => 'dark');
}
