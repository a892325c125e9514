import { HOTKEY_GROUPS } from './hotkeys';

/** The shortcut list, as the help dialog and the settings show it. */
export function HotkeyGroups() {
  return HOTKEY_GROUPS.map((group) => (
    <section key={group.title} data-slot="hotkey-group" className="flex flex-col gap-2">
      <h3 className="text-xs font-medium text-muted-foreground/70">{group.title}</h3>
      <dl className="grid grid-cols-1 gap-x-6 gap-y-1.5 sm:grid-cols-2">
        {group.rows.map((row) => (
          <div key={row.keys} className="flex items-center justify-between gap-3 text-sm">
            <dt className="text-muted-foreground">{row.label}</dt>
            <dd>
              <kbd className="bg-muted px-1.5 py-0.5 font-mono text-[11px]">{row.keys}</kbd>
            </dd>
          </div>
        ))}
      </dl>
    </section>
  ));
}
