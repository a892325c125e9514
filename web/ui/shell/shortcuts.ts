// The shell's single-key shortcuts: "?" for help, "n" for quick create, "g" then a letter to go to a tab.
import { keyCharacter, type KeyLike } from './keys';
import { tabForShortcut, type TabKey } from './tabs';

export const G_SEQUENCE_WINDOW_MS = 1200;

export type QuickCreateMode = 'task' | 'deal' | 'lead';

export type ShortcutAction =
  | { type: 'none' }
  | { type: 'help' }
  | { type: 'navigate'; tab: TabKey }
  | { type: 'quick-create'; mode: QuickCreateMode };

export type ShortcutDecision = {
  action: ShortcutAction;
  preventDefault: boolean;
  // Milliseconds of the pending "g", 0 when none is pending.
  lastG: number;
};

export type ShortcutKey = KeyLike & { ctrlKey: boolean; metaKey: boolean; altKey: boolean };

export function quickCreateModeForTab(tab: TabKey): QuickCreateMode {
  if (tab === 'deals') return 'deal';
  if (tab === 'leads') return 'lead';
  return 'task';
}

const NOTHING: ShortcutAction = { type: 'none' };

// `blocked` is true when the key goes to a field or an open dialog, menu or list.
export function decideShortcut(
  event: ShortcutKey,
  state: { lastG: number; now: number; currentTab: TabKey; blocked: boolean },
): ShortcutDecision {
  const { lastG, now } = state;
  if (event.metaKey || event.ctrlKey || event.altKey || state.blocked) {
    return { action: NOTHING, preventDefault: false, lastG };
  }
  if (event.key === '?') return { action: { type: 'help' }, preventDefault: true, lastG };
  // Shift is allowed: pressing it on its way to a capital letter keeps a pending "g".
  if (event.key === 'Shift') return { action: NOTHING, preventDefault: false, lastG };

  const character = keyCharacter(event);
  if (character === 'g') return { action: NOTHING, preventDefault: false, lastG: now };

  if (lastG !== 0 && now - lastG < G_SEQUENCE_WINDOW_MS) {
    const tab = tabForShortcut(character);
    if (tab) return { action: { type: 'navigate', tab }, preventDefault: true, lastG: 0 };
    return { action: NOTHING, preventDefault: false, lastG: 0 };
  }

  if (character === 'n') {
    return { action: { type: 'quick-create', mode: quickCreateModeForTab(state.currentTab) }, preventDefault: true, lastG };
  }
  return { action: NOTHING, preventDefault: false, lastG };
}

const EDITABLE_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);
const OVERLAY_SELECTOR = '[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]';

export function isTypingTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  return EDITABLE_TAGS.has(element.tagName) || element.isContentEditable || element.closest?.('[contenteditable="true"], [contenteditable=""]') != null;
}

export function isOverlayOpen(doc: Document): boolean {
  return doc.querySelector(OVERLAY_SELECTOR) !== null;
}
