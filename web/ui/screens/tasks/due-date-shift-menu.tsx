import { useRef, useState, type MouseEvent } from 'react';
import { CalendarClock } from 'lucide-react';
import { AnchoredPopup } from '../../kit/anchored-popup';
import { UiButton } from '../../kit/button';
import { useTaskDatabase } from '../../../data/records/tasks';
import { DUE_DATE_SHIFTS, type DueDateShift } from './due-date-shifts';
import { shiftTaskDeadline } from './task-actions';

export type DueDateShiftMenuProps = { taskId: string };

export function DueDateShiftMenu({ taskId }: DueDateShiftMenuProps) {
  const db = useTaskDatabase();
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);

  const handleToggle = (event: MouseEvent) => {
    event.stopPropagation();
    setOpen(!open);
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
      {open && (
        <AnchoredPopup anchor={button} onClose={() => setOpen(false)} role="menu" className="min-w-32 rounded-md border bg-popover p-1 text-popover-foreground shadow-md">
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
        </AnchoredPopup>
      )}
    </div>
  );
}
