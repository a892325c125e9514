import { useCallback, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode, type UIEvent } from 'react';
import { Popover as PopoverPrimitive } from 'radix-ui';
import { CheckIcon, ChevronDownIcon } from 'lucide-react';
import { fixedRowParts } from './list/windowing';
import { mergeClasses } from './merge-classes';
import { choiceList, choicePosition, matchingChoices, positionOf, steppedIndex, type ChoiceList, type RecordOption } from './record-options';
import { SearchInput } from './search-input';

export type UiRecordPickerProps = {
  value: string;
  onValueChange: (value: string) => void;
  /** The records, in the order they are offered. Keep the array stable between renders. */
  options: readonly RecordOption[];
  /** Entries offered before the records, such as the "__none__" choice. Keep it stable too. */
  fixedOptions?: readonly RecordOption[];
  /** Shown while the value is empty. */
  placeholder?: string;
  /** The records' query has not answered yet: a value not among the fixed choices shows a loading text. */
  loading?: boolean;
  disabled?: boolean;
  id?: string;
  'aria-label'?: string;
  className?: string;
  /** Classes of the popup (its width, where the labels are longer than the trigger is wide). */
  popupClassName?: string;
  /**
   * Where the focus goes after a choice: back to the trigger (a field's value), or to the page (a
   * picker that runs an action and shows its placeholder again), so the shell's keys work at once.
   */
  focusAfterChoice?: 'trigger' | 'page';
};

export const NOTHING_FOUND_TEXT = 'Ничего не найдено';
export const OPTIONS_LOADING_TEXT = 'Загрузка…';

const NO_FIXED: readonly RecordOption[] = [];
// Rows are one line of fixed height, so the list can place any row without measuring it.
const ROW_PX = 32;
const OVERSCAN_ROWS = 10;
// The scroll position is followed in steps, so scrolling re-renders the list only now and then.
const SCROLL_STEP_PX = ROW_PX * 4;
// The list is never taller than 20rem, also before the popup is placed, so the rows of a whole
// table are never laid out at once.
const VIEW_PX = 320;

function isTypedCharacter(event: KeyboardEvent): boolean {
  return event.key.length === 1 && event.key !== ' ' && !event.ctrlKey && !event.metaKey && !event.altKey;
}

/**
 * A select over the rows of a table: the popup searches them and draws only the rows in view,
 * so a list of fifty thousand companies opens as fast as one of five.
 */
export function UiRecordPicker({
  value,
  onValueChange,
  options,
  fixedOptions = NO_FIXED,
  placeholder,
  loading = false,
  disabled,
  id,
  'aria-label': ariaLabel,
  className,
  popupClassName,
  focusAfterChoice = 'trigger',
}: UiRecordPickerProps) {
  const listId = useId();
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  // The highlighted choice by value, with the position it had when highlighted; null highlights the first one shown.
  const [highlight, setHighlight] = useState<{ value: string; at: number } | null>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const scroller = useRef<HTMLDivElement | null>(null);
  // The popup's list mounts a commit after `open`; its arrival runs the scroll to the highlight again.
  const [listMounted, setListMounted] = useState(false);
  const handleListRef = useCallback((element: HTMLDivElement | null) => {
    scroller.current = element;
    setListMounted(element !== null);
  }, []);
  const input = useRef<HTMLInputElement | null>(null);
  // Set by a key press that moves the highlight, so only then is the list scrolled to it.
  const followHighlight = useRef(false);

  // The one pass over the records per value and query result; opening, keys and scrolling read by position.
  const chosenAt = useMemo(() => choicePosition(fixedOptions, options, value), [fixedOptions, options, value]);
  const all = useMemo(() => choiceList(fixedOptions, options), [fixedOptions, options]);
  const shownLabel = chosenAt >= 0 ? all.at(chosenAt).label : null;
  // A stored id that names no row shows an empty trigger and stays the value: never the raw id, and
  // while the rows are on their way never the none choice either, which would say the record has none.
  const triggerText = shownLabel ?? (value === '' ? placeholder : loading ? OPTIONS_LOADING_TEXT : null);

  const searching = query.trim() !== '';
  const shown = useMemo<ChoiceList>(() => {
    if (!open || !searching) return all;
    const found = matchingChoices(fixedOptions, options, query);
    return { count: found.length, at: (index) => found[index] };
  }, [open, searching, all, fixedOptions, options, query]);

  const highlightIndex = useMemo(() => (highlight === null ? -1 : positionOf(shown, highlight.value, highlight.at)), [shown, highlight]);
  const activeIndex = highlightIndex >= 0 ? highlightIndex : shown.count > 0 ? 0 : -1;
  const highlightAt = (index: number) => setHighlight({ value: shown.at(index).value, at: index });
  const optionId = (index: number) => `${listId}-option-${index}`;

  const openWith = (typed: string) => {
    setQuery(typed);
    setHighlight(typed === '' && chosenAt >= 0 ? { value, at: chosenAt } : null);
    setScrollTop(0);
    followHighlight.current = true;
    setOpen(true);
  };

  const handleOpenChange = (next: boolean) => {
    if (next) openWith('');
    else setOpen(false);
  };

  // Set by a choice, read when the popup hands the focus back.
  const chose = useRef(false);

  const choose = (next: string) => {
    chose.current = true;
    setOpen(false);
    if (next !== value) onValueChange(next);
  };

  const handleQuery = (text: string) => {
    setQuery(text);
    setHighlight(null);
    followHighlight.current = true;
  };

  const handleTriggerKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (open || disabled) return;
    if (isTypedCharacter(event)) {
      event.preventDefault();
      openWith(event.key);
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      openWith('');
    }
  };

  const handleListKey = (event: KeyboardEvent<HTMLInputElement>) => {
    const page = Math.max(1, Math.floor(Math.min(scroller.current?.clientHeight || VIEW_PX, VIEW_PX) / ROW_PX) - 1);
    const step = steppedIndex(event.key, activeIndex, shown.count, page);
    if (step !== null) {
      event.preventDefault();
      event.stopPropagation();
      followHighlight.current = true;
      highlightAt(step);
      return;
    }
    if (event.key === 'Enter' && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      event.stopPropagation();
      if (activeIndex >= 0) choose(shown.at(activeIndex).value);
    } else if (event.key === 'Tab') {
      event.preventDefault();
      setOpen(false);
    }
  };

  const handleScroll = (event: UIEvent<HTMLDivElement>) => {
    const stepped = Math.floor(event.currentTarget.scrollTop / SCROLL_STEP_PX) * SCROLL_STEP_PX;
    setScrollTop((current) => (current === stepped ? current : stepped));
  };

  useLayoutEffect(() => {
    const list = scroller.current;
    if (!open || !listMounted || !list || !followHighlight.current || activeIndex < 0) return;
    followHighlight.current = false;
    const top = activeIndex * ROW_PX;
    const height = Math.min(list.clientHeight || VIEW_PX, VIEW_PX);
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + ROW_PX > list.scrollTop + height) list.scrollTop = top + ROW_PX - height;
  }, [open, listMounted, activeIndex, shown]);

  const drawn: ReactNode[] = [];
  if (open) {
    const parts = fixedRowParts(
      shown.count,
      ROW_PX,
      scrollTop - OVERSCAN_ROWS * ROW_PX,
      scrollTop + SCROLL_STEP_PX + VIEW_PX + OVERSCAN_ROWS * ROW_PX,
      [activeIndex],
    );
    for (const part of parts) {
      if (part.kind === 'gap') {
        drawn.push(<div key={`gap-${part.start}`} aria-hidden="true" style={{ height: part.height }} />);
        continue;
      }
      for (let index = part.start; index < part.end; index += 1) {
        const option = shown.at(index);
        const at = index;
        const selected = option.value === value;
        drawn.push(
          <div
            key={option.value}
            id={optionId(index)}
            role="option"
            aria-selected={selected}
            data-slot="record-picker-option"
            data-highlighted={index === activeIndex ? '' : undefined}
            // The search field keeps the focus; a press on a row only chooses it.
            onPointerDown={(event) => event.preventDefault()}
            onPointerMove={() => {
              if (at !== activeIndex) highlightAt(at);
            }}
            onClick={() => choose(option.value)}
            className="relative flex h-8 w-full shrink-0 cursor-default items-center rounded-sm pr-8 pl-2 text-sm outline-none select-none data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground"
          >
            <span className="truncate">{option.label}</span>
            {selected && <CheckIcon className="absolute right-2 size-4" aria-hidden="true" />}
          </div>,
        );
      }
    }
  }

  return (
    <PopoverPrimitive.Root open={open} onOpenChange={handleOpenChange} modal>
      <PopoverPrimitive.Trigger asChild>
        <button
          type="button"
          role="combobox"
          id={id}
          aria-label={ariaLabel}
          aria-haspopup="listbox"
          aria-expanded={open}
          aria-controls={open ? listId : undefined}
          disabled={disabled}
          data-slot="record-picker-trigger"
          data-placeholder={shownLabel === null ? '' : undefined}
          onKeyDown={handleTriggerKey}
          className={mergeClasses(
            'flex h-9 w-full items-center justify-between gap-2 rounded-md border border-input bg-transparent px-3 py-2 text-sm whitespace-nowrap shadow-sm outline-none focus-visible:ring-1 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50 data-[placeholder]:text-muted-foreground',
            className,
          )}
        >
          <span data-slot="record-picker-value" className="line-clamp-1 text-left">
            {triggerText}
          </span>
          <ChevronDownIcon className="size-4 shrink-0 opacity-50" aria-hidden="true" />
        </button>
      </PopoverPrimitive.Trigger>
      <PopoverPrimitive.Portal>
        {/* Opaque and flat, with a border but no backdrop blur or shadow: the desktop window paints
            in software, and both slowed the popup's opening there more than anything the list does. */}
        <PopoverPrimitive.Content
          data-slot="record-picker-content"
          align="start"
          sideOffset={4}
          onOpenAutoFocus={(event) => {
            // The field takes the focus with the caret after what was typed on the trigger.
            event.preventDefault();
            const field = input.current;
            field?.focus();
            field?.setSelectionRange(field.value.length, field.value.length);
            chose.current = false;
          }}
          onCloseAutoFocus={(event) => {
            if (chose.current && focusAfterChoice === 'page') event.preventDefault();
          }}
          className={mergeClasses(
            'z-50 flex max-h-[min(24rem,var(--radix-popover-content-available-height,24rem))] w-[max(12rem,var(--radix-popover-trigger-width))] max-w-[calc(100vw-2rem)] flex-col gap-1 rounded-md border bg-popover p-1 text-popover-foreground',
            popupClassName,
          )}
        >
          <SearchInput
            ref={input}
            value={query}
            onChange={handleQuery}
            onKeyDown={handleListKey}
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={activeIndex >= 0 ? optionId(activeIndex) : undefined}
            className="shrink-0"
          />
          <div
            ref={handleListRef}
            id={listId}
            role="listbox"
            aria-label={ariaLabel}
            onScroll={handleScroll}
            className="relative max-h-80 min-h-0 flex-1 overflow-y-auto"
          >
            {drawn}
          </div>
          {shown.count === 0 && <p className="px-2 py-1.5 text-sm text-muted-foreground">{NOTHING_FOUND_TEXT}</p>}
        </PopoverPrimitive.Content>
      </PopoverPrimitive.Portal>
    </PopoverPrimitive.Root>
  );
}
