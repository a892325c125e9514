import { useEffect, useRef } from 'react';
import { NEW_STAGE_COLOR } from '../../../data/records/pipelines';

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

export function shownStageColor(stored: string | null | undefined): string {
  return typeof stored === 'string' && HEX_COLOR.test(stored) ? stored : NEW_STAGE_COLOR;
}

export type StageColorInputProps = { value: string | null; onSave: (color: string) => void };

// The picker fires input events while the user drags through colours; only its
// change event (the colour chosen) is written.
export function StageColorInput({ value, onSave }: StageColorInputProps) {
  const ref = useRef<HTMLInputElement>(null);
  const latest = useRef(onSave);
  useEffect(() => {
    latest.current = onSave;
  });
  const shown = shownStageColor(value);
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    input.value = shown;
  }, [shown]);
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    const handleChange = () => latest.current(input.value);
    input.addEventListener('change', handleChange);
    return () => input.removeEventListener('change', handleChange);
  }, []);
  return (
    <input
      ref={ref}
      type="color"
      aria-label="Цвет колонки"
      title="Цвет"
      defaultValue={shown}
      className="h-8 w-9 shrink-0 cursor-pointer rounded border bg-transparent p-0.5"
    />
  );
}
