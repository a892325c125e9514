import type { KeyboardEvent } from 'react';

/**
 * Key-down handler for a dialog panel: Ctrl+Enter (Command+Enter) runs the
 * save action, exactly when the save button could be pressed.
 */
export function submitOnCtrlEnter(action: () => unknown, disabled = false) {
  return (event: KeyboardEvent) => {
    if (disabled || event.key !== 'Enter' || !(event.ctrlKey || event.metaKey)) return;
    event.preventDefault();
    const result = action();
    if (result instanceof Promise) {
      result.catch((error: unknown) => console.error('[save]', error));
    }
  };
}
