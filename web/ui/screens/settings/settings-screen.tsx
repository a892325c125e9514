import { Info, Keyboard, Moon, Palette, Sun, User } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { HotkeyGroups } from '../../kit/hotkey-groups';
import { profileRoleLabel } from '../../kit/roles';
import { applyTheme } from '../../kit/theme';
import { useTheme } from '../../kit/use-theme';
import { useSession } from '../../../data/session/session-store';
import { InfoRow, SectionCard } from './settings-parts';
import { APP_VERSION } from './settings-values';
import { SyncSection } from './sync-section';

export function SettingsScreen() {
  const { user } = useSession();
  const theme = useTheme();

  return (
    <section data-screen="settings" aria-label="Настройки" className="mx-auto grid w-full max-w-2xl gap-4">
      <SectionCard icon={User} title="Профиль">
        <InfoRow label="Имя" value={user?.name || '—'} />
        <InfoRow label="Email" value={user?.email || '—'} />
        <InfoRow label="Роль" value={profileRoleLabel(user?.role)} />
        <InfoRow label="Пространство" value={user?.organizationId || '—'} />
      </SectionCard>
      <SectionCard icon={Palette} title="Внешний вид">
        <div className="flex gap-2">
          <UiButton size="sm" variant={theme === 'light' ? 'default' : 'outline'} onClick={() => applyTheme('light')}>
            <Sun />
            Светлая
          </UiButton>
          <UiButton size="sm" variant={theme === 'dark' ? 'default' : 'outline'} onClick={() => applyTheme('dark')}>
            <Moon />
            Тёмная
          </UiButton>
        </div>
      </SectionCard>
      <SyncSection />
      <SectionCard icon={Keyboard} title="Горячие клавиши">
        <div className="grid gap-4">
          <HotkeyGroups />
        </div>
      </SectionCard>
      <SectionCard icon={Info} title="О приложении">
        <InfoRow label="Приложение" value="Norvane CRM · десктоп" />
        <InfoRow label="Версия" value={APP_VERSION} />
        <InfoRow label="Режим" value="Оффлайн-first на PowerSync" />
      </SectionCard>
    </section>
  );
}
