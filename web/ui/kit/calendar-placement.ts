// Where a date field's calendar opens: never over its dialog's footer, never past the window.

export type CalendarSide = 'bottom' | 'top' | 'right' | 'left';

export type Box = { top: number; bottom: number; left: number; right: number };

export type CalendarRoom = {
  field: Box;
  window: { width: number; height: number };
  /** The top of the footer of the dialog around the field, if any. */
  footerTop: number | null;
  /** The panel around the field that scrolls, if it does. */
  scroller: { top: number; scrollTop: number; maxScrollTop: number } | null;
  calendar: { width: number; height: number };
};

export type CalendarPlacement = {
  side: CalendarSide;
  /** How far to scroll the panel first (down when positive). */
  scrollBy: number;
  /** The calendar keeps this far from the window's edges; at the bottom, clear of the footer too. */
  padding: { top: number; right: number; bottom: number; left: number };
};

/** Between the field and its calendar. */
export const CALENDAR_GAP_PX = 4;
/** Between the calendar and the window's edge or the footer. */
export const CALENDAR_EDGE_PX = 8;

/**
 * Below the field when a whole month fits there, else above it; else the panel scrolls the field to
 * where one side has room; else beside the field; else on the roomier side.
 */
export function placeCalendar({ field, window, footerTop, scroller, calendar }: CalendarRoom): CalendarPlacement {
  const floor = Math.min(window.height, footerTop ?? Infinity) - CALENDAR_EDGE_PX;
  const ceiling = CALENDAR_EDGE_PX;
  const padding = { top: ceiling, right: CALENDAR_EDGE_PX, bottom: window.height - floor, left: CALENDAR_EDGE_PX };
  const below = floor - field.bottom - CALENDAR_GAP_PX;
  const above = field.top - CALENDAR_GAP_PX - ceiling;
  const place = (side: CalendarSide, scrollBy = 0): CalendarPlacement => ({ side, scrollBy, padding });

  if (below >= calendar.height) return place('bottom');
  if (above >= calendar.height) return place('top');

  if (scroller) {
    // Scrolling down lifts the field (it must stay under the panel's top); scrolling up lowers it
    // (it must stay above the floor).
    const down = calendar.height - below;
    const up = calendar.height - above;
    const canDown = down <= scroller.maxScrollTop - scroller.scrollTop && field.top - down >= scroller.top;
    const canUp = up <= scroller.scrollTop && field.bottom + up <= floor;
    if (canDown && (!canUp || down <= up)) return place('bottom', down);
    if (canUp) return place('top', -up);
  }

  if (floor - ceiling >= calendar.height) {
    if (window.width - CALENDAR_EDGE_PX - field.right - CALENDAR_GAP_PX >= calendar.width) return place('right');
    if (field.left - CALENDAR_GAP_PX - CALENDAR_EDGE_PX >= calendar.width) return place('left');
  }
  return place(below >= above ? 'bottom' : 'top');
}
