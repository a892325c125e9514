// Navigation state of the shell: the current tab and the pending request to open a record.
import { toTabKey, type TabKey } from './tabs';
import type { OpenTarget } from './app-tabs';

export type NavigationState = { tab: TabKey; request: { tab: TabKey; id: string; n: number } | null; counter: number };

export function navigationReducer(state: NavigationState, target: { tab: string; id?: string | null }): NavigationState {
  const tab = toTabKey(target.tab);
  if (typeof target.id === 'string' && target.id !== '') {
    const counter = state.counter + 1;
    return { tab, request: { tab, id: target.id, n: counter }, counter };
  }
  return { tab, request: null, counter: state.counter };
}

export function openTargetFor(state: NavigationState, tab: TabKey): OpenTarget | null {
  return state.request && state.request.tab === tab ? { id: state.request.id, n: state.request.n } : null;
}
