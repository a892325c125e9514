import { useEffect, useRef } from 'react';
import { decideShortcut, isOverlayOpen, isTypingTarget, type ShortcutAction } from './shortcuts';
import type { TabKey } from './tabs';

// One window listener for the life of the shell; it always sees the latest tab and handler.
export function useShellShortcuts(currentTab: TabKey, onAction: (action: ShortcutAction) => void) {
  const latest = useRef({ currentTab, onAction });
  const lastG = useRef(0);
  useEffect(() => {
    latest.current = { currentTab, onAction };
  });

  useEffect(() => {
    const handleKeyDown = (event: KeyboardEvent) => {
      const blocked = isTypingTarget(event.target) || isOverlayOpen(document);
      const decision = decideShortcut(event, { lastG: lastG.current, now: Date.now(), currentTab: latest.current.currentTab, blocked });
      lastG.current = decision.lastG;
      if (decision.preventDefault) event.preventDefault();
      if (decision.action.type !== 'none') latest.current.onAction(decision.action);
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, []);
}
