import { ProductLogo } from '../kit/product-logo';
import { mergeClasses } from '../kit/merge-classes';
import { APP_TABS, type AppTab } from './app-tabs';
import { sidebarBadge, type SidebarCounts } from './count-badge';
import { SIDEBAR_GROUPS, TAB_SHORTCUTS, type TabKey } from './tabs';
import { WorkspaceSwitcher } from './workspace-switcher';

export type AppSidebarProps = {
  currentTab: TabKey;
  counts: SidebarCounts;
  userLine: string | null;
  onSelect: (tab: TabKey) => void;
};

export function AppSidebar({ currentTab, counts, userLine, onSelect }: AppSidebarProps) {
  return (
    <aside className="glass flex w-60 shrink-0 flex-col">
      <div className="flex items-center gap-2.5 px-[18px] pt-5 pb-[18px]">
        <ProductLogo size={30} />
        <span className="text-base leading-none font-semibold tracking-tight">Norvane AI CRM</span>
      </div>
      <nav aria-label="Разделы" className="flex flex-1 flex-col gap-px overflow-y-auto px-3">
        {SIDEBAR_GROUPS.map((group) => (
          <div key={group.heading ?? 'main'} className="flex flex-col gap-px">
            {group.heading && (
              <div className="mt-[18px] mb-2 px-3 text-[10px] font-semibold tracking-[0.16em] text-text-4 uppercase">{group.heading}</div>
            )}
            {group.tabs.map((key) => (
              <SidebarEntry
                key={key}
                tab={APP_TABS.find((tab) => tab.key === key) as AppTab}
                active={key === currentTab}
                counts={counts}
                onSelect={onSelect}
              />
            ))}
          </div>
        ))}
      </nav>
      <div className="flex flex-col gap-2.5 border-t p-3">
        <WorkspaceSwitcher />
        {userLine && <div className="truncate text-xs text-muted-foreground">{userLine}</div>}
      </div>
    </aside>
  );
}

type SidebarEntryProps = { tab: AppTab; active: boolean; counts: SidebarCounts; onSelect: (tab: TabKey) => void };

function SidebarEntry({ tab, active, counts, onSelect }: SidebarEntryProps) {
  const Icon = tab.icon;
  const badge = sidebarBadge(tab.key, counts);
  const letter = TAB_SHORTCUTS[tab.key];
  return (
    <button
      type="button"
      data-tab={tab.key}
      aria-current={active ? 'page' : undefined}
      title={`${tab.label} · g ${letter}`}
      onClick={() => onSelect(tab.key)}
      className={mergeClasses(
        'group flex items-center gap-3 px-3 py-[9px] text-left text-sm',
        active
          ? 'bg-primary/[0.07] font-medium text-foreground ring-1 ring-primary/40 ring-inset'
          : 'font-normal text-muted-foreground hover:bg-muted hover:text-secondary-foreground',
      )}
    >
      <Icon
        className={mergeClasses('size-[18px] shrink-0', active ? 'text-primary' : 'text-text-4 group-hover:text-muted-foreground')}
        strokeWidth={1.5}
        aria-hidden
      />
      <span className="min-w-0 flex-1 truncate">{tab.label}</span>
      {badge ? (
        <span
          data-slot="count-badge"
          title={badge.title}
          className={mergeClasses(
            'rounded-full border px-1.5 font-mono text-[10px] tabular-nums',
            badge.tone === 'danger' && 'border-destructive bg-destructive text-destructive-foreground',
            badge.tone === 'quiet' && (active ? 'border-primary/40 text-primary' : 'border-border text-muted-foreground'),
          )}
        >
          {badge.text}
        </span>
      ) : (
        !active && (
          <span className="invisible bg-black/5 px-1 font-mono text-[9px] group-hover:visible dark:bg-white/10" aria-hidden>
            g {letter}
          </span>
        )
      )}
    </button>
  );
}
