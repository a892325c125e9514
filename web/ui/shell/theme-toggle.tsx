import { Moon, Sun } from 'lucide-react';
import { UiButton } from '../kit/button';
import { toggleTheme } from '../kit/theme';
import { useTheme } from '../kit/use-theme';

// The icon and title describe what the next press does.
export function ThemeToggle() {
  const theme = useTheme();
  const dark = theme === 'dark';
  return (
    <UiButton variant="ghost" size="icon" aria-label="Переключить тему" title={dark ? 'Светлая тема' : 'Тёмная тема'} onClick={() => toggleTheme()}>
      {dark ? <Sun /> : <Moon />}
    </UiButton>
  );
}
