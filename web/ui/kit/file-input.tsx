import { useState, type ChangeEvent, type ComponentProps } from 'react';
import { mergeClasses } from './merge-classes';

export type UiFileInputProps = Omit<ComponentProps<'input'>, 'type' | 'className'> & { className?: string };

/**
 * A file field whose texts the kit draws itself: the engine's own button reads "Choose File" in
 * whatever language its process runs in. The real input stays in the label, hidden but focusable,
 * so a click or Enter on it opens the system's file chooser.
 */
export function UiFileInput({ className, onChange, ...props }: UiFileInputProps) {
  const [chosen, setChosen] = useState<string | null>(null);
  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const files = event.target.files;
    setChosen(files && files.length > 0 ? [...files].map((file) => file.name).join(', ') : null);
    onChange?.(event);
  };
  return (
    <label
      data-slot="file-input"
      className={mergeClasses(
        'flex h-9 w-full min-w-0 cursor-pointer items-center gap-3 rounded-md border border-input px-1 text-sm shadow-sm has-[:focus-visible]:ring-1 has-[:focus-visible]:ring-ring has-[:disabled]:cursor-not-allowed has-[:disabled]:opacity-50',
        className,
      )}
    >
      <input type="file" className="sr-only" onChange={handleChange} {...props} />
      <span data-slot="file-input-button" className="shrink-0 rounded-sm bg-secondary px-3 py-1 font-medium text-secondary-foreground">
        Выбрать файл
      </span>
      <span data-slot="file-input-name" className={mergeClasses('min-w-0 truncate', chosen === null && 'text-muted-foreground')}>
        {chosen ?? 'Файл не выбран'}
      </span>
    </label>
  );
}
