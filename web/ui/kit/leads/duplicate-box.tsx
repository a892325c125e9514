import { TriangleAlert } from 'lucide-react';
import type { DuplicateHint } from '../../../data/records/leads';

export type DuplicateBoxProps = { hints: readonly DuplicateHint[] };

export function hintLine(hint: DuplicateHint): string {
  return [hint.label, hint.kind, hint.detail].filter((part) => part !== '').join(' · ');
}

export function DuplicateBox({ hints }: DuplicateBoxProps) {
  if (hints.length === 0) return null;
  return (
    <div data-slot="lead-duplicates" role="status" className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-xs">
      <div className="flex items-center gap-1.5 font-medium text-amber-600 dark:text-amber-400">
        <TriangleAlert className="size-4" aria-hidden="true" />
        Похоже, такой контакт уже есть
      </div>
      <ul className="mt-1 grid gap-0.5">
        {hints.map((hint, index) => (
          <li key={index} data-slot="lead-duplicate">
            {hintLine(hint)}
          </li>
        ))}
      </ul>
    </div>
  );
}
