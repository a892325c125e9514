import { useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Popover as PopoverPrimitive } from 'radix-ui';
import { DayPicker } from 'react-day-picker';
import { ru } from 'react-day-picker/locale';
import 'react-day-picker/style.css';
import { CalendarDaysIcon } from 'lucide-react';
import { CALENDAR_EDGE_PX, CALENDAR_GAP_PX, placeCalendar, type CalendarPlacement } from './calendar-placement';
import { calendarDayOf, DATE_TEXT_PLACEHOLDER, formatDateText, parseDateText, valueOfCalendarDay } from './date-text';
import { FieldError } from './field-error';
import { useFieldValidity, type FieldProblem } from './form-validity';
import { inputClasses } from './input';
import { mergeClasses } from './merge-classes';

export type UiDateFieldProps = {
  /** On the text field, so a label's htmlFor reaches it. */
  id?: string;
  /** The date-only value: yyyy-mm-dd, or empty for none. */
  value: string;
  /** Called with yyyy-mm-dd or the empty text; never with a date that does not exist. */
  onChange: (value: string) => void;
  disabled?: boolean;
  autoFocus?: boolean;
  className?: string;
  'aria-label'?: string;
};

/**
 * A date field: the text field takes and shows dd.mm.yyyy, the button beside it opens a month
 * calendar drawn by the page (the engine's own picker stays open after a click and ignores the
 * theme). Text that is no date is kept for the user to mend, marked with its message, and never
 * handed on as a value; the form around the field learns of it, so a save is refused rather than
 * writing the date the text replaced.
 */
export function UiDateField({ id, value, onChange, disabled, autoFocus, className, 'aria-label': ariaLabel }: UiDateFieldProps) {
  const errorId = useId();
  const input = useRef<HTMLInputElement>(null);
  const interactedOutside = useRef(false);
  const [text, setText] = useState(() => formatDateText(value));
  const [shownValue, setShownValue] = useState(value);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<CalendarPlacement | null>(null);

  const openCalendar = (next: boolean) => {
    if (next && input.current) setPlacement(placeCalendarOf(input.current));
    setOpen(next);
  };

  // A value set from outside (a loaded record, a reset form) replaces the text, unless the text
  // already means that value ("1.2.2026" typed for 2026-02-01 stays as typed until the field is left).
  if (value !== shownValue) {
    setShownValue(value);
    const typed = parseDateText(text);
    if (!typed.ok || typed.value !== value) {
      setText(formatDateText(value));
      setError(null);
    }
  }

  const hand = (next: string) => {
    setShownValue(next);
    if (next !== value) onChange(next);
  };

  const handleText = (next: string) => {
    setText(next);
    const parsed = parseDateText(next);
    if (parsed.ok) {
      setError(null);
      hand(parsed.value);
    } else if (error !== null) {
      setError(parsed.message);
    }
  };

  // Leaving the field (or Enter) settles the text: a date is written out in full, anything else
  // shows why it was not taken.
  const settle = () => {
    const parsed = parseDateText(text);
    if (parsed.ok) setText(formatDateText(parsed.value));
    else setError(parsed.message);
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') settle();
    if (event.key === 'ArrowDown' && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
      openCalendar(true);
    }
  };

  const choose = (day: Date | undefined) => {
    if (!day) return;
    const next = valueOfCalendarDay(day);
    setText(formatDateText(next));
    setError(null);
    hand(next);
    setOpen(false);
  };

  const textReading = parseDateText(text);
  const problemMessage = textReading.ok ? null : textReading.message;
  const problem = useMemo<FieldProblem | null>(
    () =>
      problemMessage === null
        ? null
        : {
            get element() {
              return input.current;
            },
            reveal: () => {
              setError(problemMessage);
              input.current?.focus();
            },
          },
    [problemMessage],
  );
  useFieldValidity(problem);

  const selected = calendarDayOf(value);

  return (
    <div data-slot="date-field" className={mergeClasses('grid gap-1', className)}>
      <PopoverPrimitive.Root open={open} onOpenChange={openCalendar}>
        <PopoverPrimitive.Anchor asChild>
          <div className="relative">
            <input
              ref={input}
              id={id}
              data-slot="input"
              type="text"
              inputMode="numeric"
              autoComplete="off"
              autoFocus={autoFocus}
              placeholder={DATE_TEXT_PLACEHOLDER}
              aria-label={ariaLabel}
              aria-invalid={error !== null || undefined}
              aria-describedby={error !== null ? errorId : undefined}
              // An empty field is marked as the engine's date inputs were, for the checks that look for it.
              data-empty={text === '' || undefined}
              disabled={disabled}
              value={text}
              onChange={(event) => handleText(event.target.value)}
              onBlur={settle}
              onKeyDown={handleKeyDown}
              className={mergeClasses(inputClasses, 'pr-9 tabular-nums', error !== null && 'border-destructive focus-visible:ring-destructive')}
            />
            <PopoverPrimitive.Trigger asChild>
              <button
                type="button"
                data-slot="date-field-button"
                aria-label="Открыть календарь"
                title="Календарь"
                disabled={disabled}
                className="absolute inset-y-0 right-0 flex w-9 items-center justify-center text-muted-foreground outline-none hover:text-foreground focus-visible:text-foreground focus-visible:ring-1 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50"
              >
                <CalendarDaysIcon className="size-4" aria-hidden="true" />
              </button>
            </PopoverPrimitive.Trigger>
          </div>
        </PopoverPrimitive.Anchor>
        <PopoverPrimitive.Portal>
          <PopoverPrimitive.Content
            data-slot="date-calendar"
            side={placement?.side ?? 'bottom'}
            align="start"
            sideOffset={CALENDAR_GAP_PX}
            collisionPadding={placement?.padding ?? CALENDAR_EDGE_PX}
            onOpenAutoFocus={(event) => {
              // The focus goes to the chosen day, else today, else the month's first day. Only now: the
              // dialog around the field gives up its hold on the focus once the calendar is open.
              event.preventDefault();
              interactedOutside.current = false;
              const calendar = event.target as HTMLElement;
              const day =
                calendar.querySelector<HTMLElement>('td[data-selected] button') ??
                calendar.querySelector<HTMLElement>('td[data-today]:not([data-outside]) button') ??
                calendar.querySelector<HTMLElement>('td:not([data-outside]) button');
              day?.focus();
            }}
            onInteractOutside={() => {
              interactedOutside.current = true;
            }}
            onCloseAutoFocus={(event) => {
              // After a choice or Escape the typing goes on in the field; a click elsewhere keeps its own focus.
              event.preventDefault();
              if (!interactedOutside.current) input.current?.focus();
            }}
            className="z-50 rounded-md border bg-popover p-2 text-popover-foreground shadow-md outline-none"
          >
            <DayPicker
              className="kit-calendar"
              mode="single"
              required
              locale={ru}
              weekStartsOn={1}
              showOutsideDays
              selected={selected}
              defaultMonth={selected ?? new Date()}
              onSelect={choose}
            />
          </PopoverPrimitive.Content>
        </PopoverPrimitive.Portal>
      </PopoverPrimitive.Root>
      {/* The message's line is kept while there is none, so showing it on leaving the field never
          moves the buttons below under the pointer. */}
      <div data-slot="date-field-message" className="min-h-4">
        {error !== null && (
          <FieldError id={errorId} data-slot="date-field-error">
            {error}
          </FieldError>
        )}
      </div>
    </div>
  );
}

// A little over the calendar's size with six weeks shown (the tallest month) as the theme draws it.
const CALENDAR_SIZE = { width: 242, height: 290 };

/**
 * Where the calendar of this field opens, clear of its dialog's footer and inside the window; the
 * dialog is scrolled first where the field has no room for a whole month on either side.
 */
function placeCalendarOf(field: HTMLElement): CalendarPlacement {
  const dialog = field.closest<HTMLElement>('[role="dialog"]');
  const footer = dialog?.querySelector('[data-slot="dialog-footer"]');
  const scrolls = dialog && dialog.scrollHeight > dialog.clientHeight;
  const placement = placeCalendar({
    field: field.getBoundingClientRect(),
    window: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
    footerTop: footer ? footer.getBoundingClientRect().top : null,
    scroller: scrolls ? { top: dialog.getBoundingClientRect().top, scrollTop: dialog.scrollTop, maxScrollTop: dialog.scrollHeight - dialog.clientHeight } : null,
    calendar: CALENDAR_SIZE,
  });
  if (placement.scrollBy !== 0 && dialog) dialog.scrollTop += placement.scrollBy;
  return placement;
}
