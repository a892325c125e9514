import type { KeyboardEvent } from 'react';

/** Key-down handler of a one-line input: plain Enter runs the action, except while an IME composes. */
export function submitOnEnter(action: () => unknown, disabled = false) {
  return (event: KeyboardEvent) => {
    if (disabled || event.key !== 'Enter' || event.nativeEvent.isComposing || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const result = action();
    if (result instanceof Promise) result.catch((error: unknown) => console.error('[save]', error));
  };
}
