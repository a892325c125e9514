import { useState } from 'react';
import { Pencil, Plus, Trash2, Zap } from 'lucide-react';
import { UiBadge } from '../../kit/badge';
import { UiButton } from '../../kit/button';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { EmptyState } from '../../kit/empty-state';
import { mergeClasses } from '../../kit/merge-classes';
import { ListSkeleton } from '../../kit/list-skeleton';
import { withToast } from '../../kit/with-toast';
import { deleteRule, toggleRule, useRuleDatabase, useRules, type RuleListRow } from '../../../data/records/automations';
import { AutomationRuleDialog } from './automation-rule-dialog';
import { actionLabel, triggerLabel, triggerValueLabel } from './rule-labels';

const HINT = 'Правила исполняются на сервере при событиях. Оффлайн можно редактировать — изменения применятся после синхронизации.';

const isOn = (rule: RuleListRow) => rule.isActive === null || rule.isActive === 1;

export function AutomationsScreen() {
  const db = useRuleDatabase();
  const { rules, isLoading } = useRules();
  const [editId, setEditId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [deleteId, setDeleteId] = useState<string | null>(null);

  const handleToggle = (rule: RuleListRow) => void withToast(() => toggleRule(db, rule.id, rule.isActive, new Date().toISOString()));

  const handleDelete = async () => {
    if (deleteId) await withToast(() => deleteRule(db, deleteId), { success: 'Правило удалено' });
  };

  return (
    <section data-screen="automations" aria-label="Автоматизации" className="mx-auto grid w-full max-w-3xl gap-3">
      <div className="flex items-start gap-3">
        <p className="flex-1 text-sm text-muted-foreground">{HINT}</p>
        <UiButton size="sm" onClick={() => setCreating(true)}>
          <Plus />
          Правило
        </UiButton>
      </div>
      {isLoading ? (
        <ListSkeleton rowClassName="h-14" />
      ) : rules.length === 0 ? (
        <EmptyState icon={Zap} title="Автоматизаций пока нет" hint="Создайте правило: триггер по задаче/сделке → действие." />
      ) : (
        <div className="grid gap-2">
          {rules.map((rule) => (
            <div key={rule.id} data-slot="rule-row" className="glass-card flex items-center gap-3 rounded-lg px-4 py-3">
              <button
                type="button"
                data-slot="rule-toggle"
                title={isOn(rule) ? 'Выключить' : 'Включить'}
                aria-label={isOn(rule) ? 'Выключить' : 'Включить'}
                onClick={() => handleToggle(rule)}
                className={mergeClasses('size-3 shrink-0 rounded-full', isOn(rule) ? 'bg-emerald-500' : 'bg-muted-foreground/30')}
              />
              <div className="min-w-0 flex-1">
                <div data-slot="rule-name" className={mergeClasses('truncate font-medium', !isOn(rule) && 'text-muted-foreground')}>
                  {rule.name}
                </div>
                <div data-slot="rule-summary" className="truncate text-xs text-muted-foreground">
                  {triggerLabel(rule.triggerType)}: <b>{triggerValueLabel(rule)}</b> → {actionLabel(rule.actionType)}
                </div>
              </div>
              {!isOn(rule) && <UiBadge variant="outline">выкл</UiBadge>}
              <UiButton variant="ghost" size="icon" aria-label="Редактировать" title="Редактировать" onClick={() => setEditId(rule.id)}>
                <Pencil />
              </UiButton>
              <UiButton variant="ghost" size="icon" aria-label="Удалить" title="Удалить" onClick={() => setDeleteId(rule.id)}>
                <Trash2 />
              </UiButton>
            </div>
          ))}
        </div>
      )}
      <AutomationRuleDialog ruleId={editId} open={editId !== null} onOpenChange={(open) => !open && setEditId(null)} />
      <AutomationRuleDialog ruleId={null} open={creating} onOpenChange={setCreating} />
      <ConfirmDialog
        open={deleteId !== null}
        onOpenChange={(open) => !open && setDeleteId(null)}
        title="Удалить правило?"
        description="Действие необратимо."
        onConfirm={handleDelete}
      />
    </section>
  );
}
