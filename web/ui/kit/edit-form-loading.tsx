import { UiSkeleton } from './skeleton';

export type EditFormLoadingProps = { rows?: number };

/** An edit dialog's fields while its record's row is still on its way: no values, nothing to type into. */
export function EditFormLoading({ rows = 4 }: EditFormLoadingProps) {
  return (
    <div data-slot="edit-form-loading" role="status" aria-busy="true" className="grid gap-3">
      <span className="sr-only">Загрузка…</span>
      {Array.from({ length: rows }, (_, index) => (
        <UiSkeleton key={index} className="h-9 w-full" />
      ))}
    </div>
  );
}
