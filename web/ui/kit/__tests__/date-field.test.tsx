// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { click, render, settle, typeInto, type Rendered } from './render';
import { UiDateField } from '../date-field';
import { UiDialog, UiDialogContent, UiDialogTitle } from '../dialog';
import { formatDateText, parseDateText } from '../date-text';

let view: Rendered | null = null;

afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

/** The field inside a dialog, as every screen uses it, with its value kept as a form would. */
function show(initial: string) {
  const changes: string[] = [];
  const onDialogChange = vi.fn();
  function Form() {
    const [value, setValue] = useState(initial);
    return (
      <UiDialog open onOpenChange={onDialogChange}>
        <UiDialogContent aria-describedby={undefined}>
          <UiDialogTitle>Проект</UiDialogTitle>
          <UiDateField
            id="due"
            value={value}
            onChange={(next) => {
              changes.push(next);
              setValue(next);
            }}
          />
          <output data-slot="value">{value}</output>
        </UiDialogContent>
      </UiDialog>
    );
  }
  view = render(<Form />);
  return { changes, onDialogChange };
}

const field = () => document.getElementById('due') as HTMLInputElement;
const calendar = () => document.querySelector('[data-slot="date-calendar"]');
const stored = () => document.querySelector('[data-slot="value"]')?.textContent;
const error = () => document.querySelector('[data-slot="date-field-error"]')?.textContent ?? null;

function key(target: Element, name: string, init: KeyboardEventInit = {}) {
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init }));
  });
}

function leave() {
  act(() => {
    field().dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
  });
}

function openCalendar() {
  click(document.querySelector('[data-slot="date-field-button"]'));
  expect(calendar()).not.toBeNull();
}

const dayButton = (day: number) =>
  [...(calendar()?.querySelectorAll<HTMLButtonElement>('td:not([data-outside]) button') ?? [])].find((button) => button.textContent === String(day)) ?? null;

describe('date text', () => {
  it.each([
    ['29.12.2026', { ok: true, value: '2026-12-29' }],
    ['1.2.2026', { ok: true, value: '2026-02-01' }],
    [' 01/02/2026 ', { ok: true, value: '2026-02-01' }],
    ['29122026', { ok: true, value: '2026-12-29' }],
    ['29.02.2028', { ok: true, value: '2028-02-29' }],
    ['', { ok: true, value: '' }],
    ['29.02.2027', { ok: false, message: 'Такой даты нет' }],
    ['31.04.2026', { ok: false, message: 'Такой даты нет' }],
    ['00.01.2026', { ok: false, message: 'Такой даты нет' }],
    ['29.12.26', { ok: false, message: 'Введите дату в виде дд.мм.гггг' }],
    ['2026-12-29', { ok: false, message: 'Введите дату в виде дд.мм.гггг' }],
    ['завтра', { ok: false, message: 'Введите дату в виде дд.мм.гггг' }],
  ])('%j reads as %j', (text, expected) => {
    expect(parseDateText(text)).toEqual(expected);
  });

  it.each([
    ['2026-12-29', '29.12.2026'],
    ['0999-01-05', '05.01.0999'],
    ['', ''],
    ['2026-02-30', ''],
  ])('the value %j shows as %j', (value, text) => {
    expect(formatDateText(value)).toBe(text);
  });
});

describe('UiDateField', () => {
  it('shows the value as dd.mm.yyyy and follows a value set from outside', () => {
    show('2026-03-29');
    expect(field().value).toBe('29.03.2026');
    expect(field().placeholder).toBe('дд.мм.гггг');
  });

  it.each([
    { typed: '17.03.2026', value: '2026-03-17', settled: '17.03.2026', message: null },
    { typed: '7.3.2026', value: '2026-03-07', settled: '07.03.2026', message: null },
    { typed: '', value: '', settled: '', message: null },
    { typed: '31.02.2026', value: '2026-03-29', settled: '31.02.2026', message: 'Такой даты нет' },
    { typed: '17.03', value: '2026-03-29', settled: '17.03', message: 'Введите дату в виде дд.мм.гггг' },
  ])('typing $typed keeps the value $value and shows $message', ({ typed, value, settled, message }) => {
    const { changes } = show('2026-03-29');
    typeInto(field(), typed);
    leave();
    expect(stored()).toBe(value);
    expect(changes.every((change) => change === '' || /^\d{4}-\d{2}-\d{2}$/.test(change))).toBe(true);
    expect(field().value).toBe(settled);
    expect(error()).toBe(message);
    expect(field().getAttribute('aria-invalid')).toBe(message === null ? null : 'true');
  });

  it('clears its message once the text is a date again', () => {
    show('');
    typeInto(field(), '32.01.2026');
    leave();
    expect(error()).toBe('Такой даты нет');
    typeInto(field(), '30.01.2026');
    expect(error()).toBeNull();
    expect(stored()).toBe('2026-01-30');
  });

  it('opens on the chosen month, takes a clicked day and closes', async () => {
    const { changes } = show('2026-12-29');
    openCalendar();
    expect(calendar()?.textContent).toContain('декабрь 2026');
    // Monday first, in Russian.
    expect([...(calendar()?.querySelectorAll('th') ?? [])].map((cell) => cell.textContent)).toEqual(['пн', 'вт', 'ср', 'чт', 'пт', 'сб', 'вс']);
    click(dayButton(17));
    expect(changes).toEqual(['2026-12-17']);
    expect(field().value).toBe('17.12.2026');
    expect(calendar()).toBeNull();
    await settle();
    expect(document.activeElement).toBe(field());
  });

  it('opens on today\'s month when empty', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 6, 14, 10));
    show('');
    openCalendar();
    expect(calendar()?.textContent).toContain('июль 2026');
  });

  it('closes on Escape without a change, leaving the dialog open', () => {
    const { changes, onDialogChange } = show('2026-12-29');
    openCalendar();
    key(document.activeElement ?? document.body, 'Escape');
    expect(calendar()).toBeNull();
    expect(changes).toEqual([]);
    expect(onDialogChange).not.toHaveBeenCalled();
    expect(field().value).toBe('29.12.2026');
  });

  it('closes on a click outside it without a change', async () => {
    const { changes, onDialogChange } = show('2026-12-29');
    openCalendar();
    // The calendar listens for outside clicks from the next turn on, past the click that opened it.
    await settle();
    const outside = document.querySelector('[data-slot="value"]')!;
    act(() => {
      for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click']) {
        outside.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0 }));
      }
    });
    await settle();
    expect(calendar()).toBeNull();
    expect(changes).toEqual([]);
    expect(onDialogChange).not.toHaveBeenCalled();
  });

  it('is used with the keyboard: arrow down opens it on the chosen day, arrows move, the day is taken', async () => {
    const { changes } = show('2026-12-29');
    act(() => field().focus());
    key(field(), 'ArrowDown');
    expect(calendar()).not.toBeNull();
    expect(document.activeElement?.textContent).toBe('29');
    key(document.activeElement!, 'ArrowRight');
    expect(document.activeElement?.textContent).toBe('30');
    key(document.activeElement!, 'ArrowDown');
    // A week on: 6 January, in the next month.
    expect(document.activeElement?.textContent).toBe('6');
    expect(calendar()?.textContent).toContain('январь 2027');
    // Enter on a focused day presses it, as on any button.
    click(document.activeElement);
    expect(changes).toEqual(['2027-01-06']);
    expect(calendar()).toBeNull();
    await settle();
    expect(document.activeElement).toBe(field());
  });

  const marked = () => [...(calendar()?.querySelectorAll<HTMLElement>('td[data-focused]') ?? [])].map((cell) => cell.dataset.day);

  it.each([
    { keys: [], day: '2026-12-29' },
    { keys: ['ArrowRight'], day: '2026-12-30' },
    { keys: ['ArrowRight', 'ArrowDown'], day: '2027-01-06' },
    { keys: ['ArrowLeft', 'ArrowUp'], day: '2026-12-21' },
    { keys: ['Home'], day: '2026-12-28' },
    { keys: ['End'], day: '2027-01-03' },
    { keys: ['PageUp'], day: '2026-11-29' },
    // The month turns twice and the marked day follows.
    { keys: ['PageDown', 'PageUp', 'ArrowRight'], day: '2026-12-30' },
  ])('marks the day the keys $keys reach, and that day is the one taken', ({ keys, day }) => {
    const { changes } = show('2026-12-29');
    act(() => field().focus());
    key(field(), 'ArrowDown');
    for (const name of keys) {
      key(document.activeElement!, name);
      // One day is marked at every step, the one holding the focus.
      expect(marked()).toEqual([document.activeElement?.closest('td')?.dataset.day]);
    }
    expect(marked()).toEqual([day]);
    // Enter on a focused day presses it, as on any button.
    click(document.activeElement);
    expect(stored()).toBe(day);
    expect(changes).toEqual(day === '2026-12-29' ? [] : [day]);
    expect(calendar()).toBeNull();
  });

  it('clears to the empty value', () => {
    const { changes } = show('2026-12-29');
    typeInto(field(), '');
    expect(changes).toEqual(['']);
    expect(stored()).toBe('');
  });
});
