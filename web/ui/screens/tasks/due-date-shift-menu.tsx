import { useRef, useState, type CSSProperties, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { CalendarClock } from 'lucide-react';
import { UiButton } from '../../kit/button';
import { useTaskDatabase } from '../../../data/tasks';
import { DUE_DATE_SHIFTS, type DueDateShift } from './due-date-shifts';
import { shiftTaskDeadline } from './task-actions';

export type DueDateShiftMenuProps = { taskId: string };

export function DueDateShiftMenu({ taskId }: DueDateShiftMenuProps) {
  const db = useTaskDatabase();
  // Where the menu opens: drawn over the page (rows and cards clip their own content).
  const [position, setPosition] = useState<CSSProperties | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const open = position !== null;
  const setOpen = (next: boolean) => {
    const rect = button.current?.getBoundingClientRect();
    setPosition(next && rect ? { position: 'fixed', top: rect.bottom + 4, right: window.innerWidth - rect.right } : null);
  };

  const handleToggle = (event: MouseEvent) => {
    event.stopPropagation();
    setOpen(!open);
  };
  const handleOutside = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    setOpen(false);
  };
  const handleShift = (event: MouseEvent, shift: DueDateShift) => {
    event.stopPropagation();
    setOpen(false);
    void shiftTaskDeadline(db, taskId, shift);
  };

  return (
    <div data-slot="due-date-shift-menu" className="relative" onPointerDown={(event) => event.stopPropagation()}>
      <UiButton
        ref={button}
        variant="ghost"
        size="icon"
        className="size-7"
        aria-label="Перенести срок"
        title="Перенести срок"
        aria-expanded={open}
        onClick={handleToggle}
      >
        <CalendarClock />
      </UiButton>
      {position &&
        createPortal(
        <>
          <div data-slot="due-date-shift-backdrop" className="fixed inset-0 z-40" onClick={handleOutside} />
          <div role="menu" style={position} className="z-50 min-w-32 rounded-md border bg-popover p-1 text-popover-foreground shadow-md">
            {DUE_DATE_SHIFTS.map((shift) => (
              <button
                key={shift.days}
                type="button"
                role="menuitem"
                className="block w-full rounded-sm px-2 py-1.5 text-left text-sm hover:bg-accent hover:text-accent-foreground"
                onClick={(event) => handleShift(event, shift)}
              >
                {shift.label}
              </button>
            ))}
          </div>
        </>,
        document.body,
      )}
    </div>
  );
}
