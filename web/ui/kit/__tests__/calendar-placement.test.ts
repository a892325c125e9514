import { describe, expect, it } from 'vitest';
import { placeCalendar, type CalendarRoom } from '../calendar-placement';

const calendar = { width: 242, height: 290 };
const field = (top: number, left = 218, right = 682) => ({ top, bottom: top + 36, left, right });
const room = (over: Partial<CalendarRoom>): CalendarRoom => ({
  field: field(100),
  window: { width: 900, height: 600 },
  footerTop: 516,
  scroller: null,
  calendar,
  ...over,
});

describe('placeCalendar', () => {
  it.each<[string, Partial<CalendarRoom>, { side: string; scrollBy: number }]>([
    ['below a field high in the dialog', {}, { side: 'bottom', scrollBy: 0 }],
    ['above a field low in the dialog, clear of the footer below it', { field: field(420) }, { side: 'top', scrollBy: 0 }],
    ['above, since below it would reach past the window', { field: field(320), footerTop: null }, { side: 'top', scrollBy: 0 }],
    // Below: 516 - 8 - 266 - 4 = 238 of 290 px; above: 230 - 4 - 8 = 218.
    [
      'after scrolling the panel down where neither side has room',
      { field: field(230), scroller: { top: 16, scrollTop: 0, maxScrollTop: 400 } },
      { side: 'bottom', scrollBy: 52 },
    ],
    [
      'after scrolling the panel up when it cannot scroll further down',
      { field: field(230), scroller: { top: 16, scrollTop: 300, maxScrollTop: 300 } },
      { side: 'top', scrollBy: -72 },
    ],
    ['beside a narrow field when the panel cannot scroll', { field: field(230, 218, 400) }, { side: 'right', scrollBy: 0 }],
    ['beside, to the left of a field at the right', { field: field(230, 500, 682) }, { side: 'left', scrollBy: 0 }],
    ['on the roomier side when nothing else fits', { field: field(230) }, { side: 'bottom', scrollBy: 0 }],
  ])('opens %s', (_case, over, expected) => {
    const placement = placeCalendar(room(over));
    expect({ side: placement.side, scrollBy: placement.scrollBy }).toEqual(expected);
  });

  it('keeps the calendar clear of the footer through its bottom padding', () => {
    expect(placeCalendar(room({})).padding).toEqual({ top: 8, right: 8, bottom: 92, left: 8 });
    expect(placeCalendar(room({ footerTop: null })).padding.bottom).toBe(8);
  });

  it('never scrolls the field out of the panel', () => {
    // Scrolling down 52 px would lift the field above the panel's top at 200.
    const placement = placeCalendar(room({ field: field(230), scroller: { top: 200, scrollTop: 0, maxScrollTop: 400 } }));
    expect(placement.scrollBy).toBe(0);
  });
});
