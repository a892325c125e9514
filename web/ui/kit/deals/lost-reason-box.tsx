import { useState } from 'react';
import { setDealLostReason } from '../../../data/records/deal-feed';
import { useDealDatabase } from '../../../data/records/deals';
import { UiButton } from '../button';
import { UiInput } from '../input';
import { submitOnEnter } from '../submit-on-enter';
import { withToast } from '../with-toast';
import { LOST_REASON_PRESETS } from './deal-activity-types';

export type LostReasonBoxProps = { dealId: string; storedReason: string | null };

export function LostReasonBox({ dealId, storedReason }: LostReasonBoxProps) {
  const db = useDealDatabase();
  const [reason, setReason] = useState('');
  const [filled, setFilled] = useState(false);

  // The stored reason fills the input once; later syncs never overwrite what is being typed.
  if (!filled && storedReason) {
    setFilled(true);
    setReason(storedReason);
  }

  const save = async (text: string) => {
    const trimmed = text.trim();
    const value = trimmed === '' ? null : trimmed;
    const saved = await withToast(setDealLostReason(db, dealId, value, new Date().toISOString()));
    if (saved === null) return;
    setFilled(true);
    setReason(value ?? '');
  };

  return (
    <section data-slot="lost-reason" className="grid gap-2 rounded-md border-l-4 border-rose-500 bg-rose-500/5 p-2">
      <h4 className="text-xs font-medium text-rose-500">Причина проигрыша</h4>
      <div className="flex flex-wrap gap-1">
        {LOST_REASON_PRESETS.map((preset) => (
          <button
            key={preset}
            type="button"
            className="rounded-full border px-2 py-0.5 text-xs hover:bg-accent"
            onClick={() => save(preset)}
          >
            {preset}
          </button>
        ))}
      </div>
      <div className="flex items-center gap-1">
        <UiInput
          className="h-8"
          placeholder="Своя причина…"
          value={reason}
          onChange={(event) => setReason(event.target.value)}
          onKeyDown={(event) => submitOnEnter(() => save(reason))(event)}
        />
        <UiButton variant="secondary" size="sm" onClick={() => save(reason)}>
          Сохранить
        </UiButton>
      </div>
    </section>
  );
}
