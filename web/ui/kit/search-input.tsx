import type { ComponentProps } from 'react';
import { SearchIcon, XIcon } from 'lucide-react';
import { UiInput } from './input';
import { mergeClasses } from './merge-classes';

export type SearchInputProps = Omit<ComponentProps<'input'>, 'value' | 'onChange' | 'className'> & {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** Replaces the wrapper's default of filling the rest of its row. */
  className?: string;
};

export function SearchInput({ value, onChange, placeholder = 'Поиск…', className, ...props }: SearchInputProps) {
  return (
    <div data-slot="search-input" className={mergeClasses('relative', className ?? 'min-w-0 flex-1')}>
      <SearchIcon
        className="pointer-events-none absolute top-1/2 left-2.5 size-4 -translate-y-1/2 text-muted-foreground"
        aria-hidden="true"
      />
      <UiInput
        type="text"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => onChange(event.target.value)}
        className="px-8"
        {...props}
      />
      {value !== '' && (
        <button
          type="button"
          data-slot="search-input-clear"
          onClick={() => onChange('')}
          className="absolute top-1/2 right-2 -translate-y-1/2 text-muted-foreground transition-colors hover:text-foreground focus-visible:ring-1 focus-visible:ring-ring focus-visible:outline-none"
        >
          <XIcon className="size-4" aria-hidden="true" />
          <span className="sr-only">Очистить</span>
        </button>
      )}
    </div>
  );
}
