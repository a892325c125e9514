// The shell's commands offered by the command palette, in display order.
import { LogOut, Moon, Plus } from 'lucide-react';
import { APP_TABS } from './app-tabs';
import type { PaletteCommand } from './palette-entries';
import type { QuickCreateMode } from './shortcuts';
import type { TabKey } from './tabs';

export type ShellCommandActions = {
  navigate: (tab: TabKey) => void;
  quickCreate: (mode: QuickCreateMode) => void;
  toggleTheme: () => void;
  signOut: () => void;
};

export function buildShellCommands(actions: ShellCommandActions): PaletteCommand[] {
  return [
    { id: 'new-task', label: 'Новая задача', icon: Plus, keywords: 'создать добавить задача new task', run: () => actions.quickCreate('task') },
    { id: 'new-deal', label: 'Новая сделка', icon: Plus, keywords: 'создать добавить сделка new deal', run: () => actions.quickCreate('deal') },
    { id: 'new-lead', label: 'Новый лид', icon: Plus, keywords: 'создать добавить лид new lead', run: () => actions.quickCreate('lead') },
    ...APP_TABS.map((tab) => ({
      id: `nav-${tab.key}`,
      label: `Перейти: ${tab.label}`,
      icon: tab.icon,
      keywords: tab.label,
      run: () => actions.navigate(tab.key),
    })),
    { id: 'theme', label: 'Переключить тему', icon: Moon, keywords: 'тема dark light светлая тёмная оформление', run: actions.toggleTheme },
    // The palette signs out at once; the header button asks first.
    { id: 'logout', label: 'Выйти из аккаунта', icon: LogOut, keywords: 'logout выход выйти сессия', run: actions.signOut },
  ];
}
