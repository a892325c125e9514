// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { click, render, settle, typeInto, type Rendered } from './render';
import { NONE_VALUE, fromSelectValue } from '../none-value';
import { NOTHING_FOUND_TEXT, UiRecordPicker } from '../record-picker';
import { nameOrUntitled, type RecordOption } from '../record-options';
import { RecordSelect } from '../record-select';

const COMPANIES: RecordOption[] = [
  { value: 'c1', label: 'ООО Ромашка' },
  { value: 'c2', label: 'Берёзка' },
  { value: 'c3', label: 'РОМАШКА-2' },
  { value: 'c4', label: 'Alpha Trade' },
];
const NO_COMPANY: RecordOption[] = [{ value: NONE_VALUE, label: '— без компании —' }];

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  document.body.innerHTML = '';
});

function Harness({ initial, options, onChange }: { initial: string; options: readonly RecordOption[]; onChange: (value: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <UiRecordPicker
      aria-label="Компания"
      value={value}
      options={options}
      fixedOptions={NO_COMPANY}
      onValueChange={(next) => {
        setValue(next);
        onChange(next);
      }}
    />
  );
}

function show(initial: string, options: readonly RecordOption[] = COMPANIES) {
  const onChange = vi.fn();
  view = render(<Harness initial={initial} options={options} onChange={onChange} />);
  return onChange;
}

const trigger = () => document.querySelector<HTMLButtonElement>('[role="combobox"]')!;
const field = () => document.querySelector<HTMLInputElement>('[data-slot="record-picker-content"] input')!;
const optionTexts = () => [...document.querySelectorAll('[role="option"]')].map((option) => option.textContent);
const isOpen = () => document.querySelector('[role="listbox"]') !== null;

function press(target: Element, key: string) {
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  });
}

describe('UiRecordPicker', () => {
  it.each([
    ['ромашка', ['ООО Ромашка', 'РОМАШКА-2']],
    ['БЕРЁЗ', ['Берёзка']],
    ['  alpha ', ['Alpha Trade']],
    ['без', ['— без компании —']],
    ['', ['— без компании —', 'ООО Ромашка', 'Берёзка', 'РОМАШКА-2', 'Alpha Trade']],
    ['нет такой', []],
  ])('search %j offers %j', (typed, expected) => {
    show(NONE_VALUE);
    click(trigger());
    typeInto(field(), typed);
    expect(optionTexts()).toEqual(expected);
    expect(document.body.textContent?.includes(NOTHING_FOUND_TEXT)).toBe(expected.length === 0);
  });

  it('shows the none choice for a stored NULL and gives "__none__" back, which is stored as NULL', () => {
    const onChange = show('c2');
    expect(trigger().textContent).toBe('Берёзка');
    click(trigger());
    const none = [...document.querySelectorAll('[role="option"]')].find((option) => option.textContent === '— без компании —');
    click(none!);
    expect(onChange).toHaveBeenCalledWith(NONE_VALUE);
    expect(fromSelectValue(onChange.mock.calls[0][0] as string)).toBeNull();
    expect(trigger().textContent).toBe('— без компании —');
    expect(isOpen()).toBe(false);
  });

  it.each<[string, string, boolean, string]>([
    ['a known id, also while the rows load again', 'c2', true, 'Берёзка'],
    ['the none choice of a stored NULL, known before the rows', NONE_VALUE, true, '— без компании —'],
    ['an id while the rows are on their way: neither the raw id nor the none label', 'c9-gone', true, 'Загрузка…'],
    ['an id that names no row: an empty choice', 'c9-gone', false, ''],
    ['no value: the placeholder', '', false, 'Выберите компанию'],
  ])('the trigger of %s', (_case, value, loading, shown) => {
    view = render(
      <UiRecordPicker aria-label="Компания" placeholder="Выберите компанию" value={value} loading={loading} options={COMPANIES} fixedOptions={NO_COMPANY} onValueChange={vi.fn()} />,
    );
    expect(trigger().textContent).toBe(shown);
  });

  it('keeps a stored id that names no row: offered nowhere, never given back unchosen', () => {
    const onChange = show('gone-id');
    expect(trigger().textContent).toBe('');
    click(trigger());
    expect(optionTexts()).toEqual(['— без компании —', 'ООО Ромашка', 'Берёзка', 'РОМАШКА-2', 'Alpha Trade']);
    expect(document.querySelectorAll('[role="option"][aria-selected="true"]')).toHaveLength(0);
    typeInto(field(), 'GONE');
    expect(optionTexts()).toEqual([]);
    press(field(), 'Escape');
    expect(isOpen()).toBe(false);
    expect(onChange).not.toHaveBeenCalled();
    expect(trigger().textContent).toBe('');
  });

  it('searches and highlights the rows it has now when they change while it is open', () => {
    const onChange = vi.fn();
    // A new row before the highlighted one, and a renamed one: the labels searched must be these.
    const later: RecordOption[] = [
      { value: 'c0', label: 'Новая Ромашка' },
      ...COMPANIES.map((company) => (company.value === 'c1' ? { ...company, label: 'ООО Лютик' } : company)),
    ];
    const highlighted = () => document.querySelector('[role="option"][data-highlighted]')?.textContent;
    view = render(<Harness initial="c2" options={COMPANIES} onChange={onChange} />);
    click(trigger());
    expect(highlighted()).toBe('Берёзка');
    view.rerender(<Harness initial="c2" options={later} onChange={onChange} />);
    expect(highlighted()).toBe('Берёзка');
    press(field(), 'ArrowDown');
    expect(highlighted()).toBe('РОМАШКА-2');
    typeInto(field(), 'ромашка');
    expect(optionTexts()).toEqual(['Новая Ромашка', 'РОМАШКА-2']);
    view.rerender(<Harness initial="c2" options={COMPANIES} onChange={onChange} />);
    expect(optionTexts()).toEqual(['ООО Ромашка', 'РОМАШКА-2']);
    press(field(), 'Enter');
    expect(onChange).toHaveBeenCalledWith('c1');
  });

  it.each([
    ['typed letter searches, arrows move, Enter chooses', ['р', 'ArrowDown', 'ArrowDown', 'Enter'], 'c3'],
    ['arrow down opens on the chosen entry, arrow up, Enter', ['ArrowDown', 'ArrowUp', 'Enter'], 'c1'],
    ['arrow past the end stays on the last entry', ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'], 'c4'],
    ['Escape leaves the value', ['ArrowDown', 'ArrowDown', 'Escape'], null],
  ])('keyboard: %s', (_, keys, expected) => {
    const onChange = show('c2');
    trigger().focus();
    const [first, ...rest] = keys;
    if (first.length === 1) {
      press(trigger(), first);
      expect(field().value).toBe(first);
    } else press(trigger(), first);
    expect(document.activeElement).toBe(field());
    for (const key of rest) press(field(), key);
    expect(onChange.mock.calls.map((call) => call[0] as string)).toEqual(expected === null ? [] : [expected]);
    expect(isOpen()).toBe(false);
  });

  it.each([
    ['a field keeps the focus on its trigger', 'trigger', true],
    ['an action picker hands it to the page, so the shell keys work at once', 'page', false],
  ] as const)('after a choice %s', async (_, focusAfterChoice, onTrigger) => {
    view = render(<UiRecordPicker aria-label="Из каталога" placeholder="Из каталога" value="" options={COMPANIES} onValueChange={vi.fn()} focusAfterChoice={focusAfterChoice} />);
    trigger().focus();
    press(trigger(), 'ArrowDown');
    press(field(), 'Enter');
    // The popup hands the focus back once it has gone.
    await settle();
    expect(isOpen()).toBe(false);
    expect(document.activeElement === trigger()).toBe(onTrigger);
    expect(document.activeElement?.closest('input, button')).toBe(onTrigger ? trigger() : null);
  });

  it('draws only the rows in view of a large table, and the highlighted one wherever it lies', () => {
    const many = Array.from({ length: 50_000 }, (_, index) => ({ value: `id-${index}`, label: `Компания ${index}` }));
    show('id-30000', many);
    click(trigger());
    const drawn = document.querySelectorAll('[role="option"]');
    expect(drawn.length).toBeLessThan(200);
    const active = field().getAttribute('aria-activedescendant');
    expect(document.getElementById(active!)?.textContent).toBe('Компания 30000');
    typeInto(field(), 'компания 4999');
    expect(optionTexts()).toEqual(['Компания 4999', ...Array.from({ length: 10 }, (_, digit) => `Компания 4999${digit}`)]);
  });
});

describe('RecordSelect', () => {
  const rows = [
    { id: 'c1', name: 'Ромашка' },
    { id: 'c2', name: null },
  ];

  it.each<[string, string | undefined, string, string, string[]]>([
    ['the none choice, then the rows by their label', '— без компании —', NONE_VALUE, '— без компании —', ['— без компании —', 'Ромашка', 'Без названия']],
    ['only the rows where one must be chosen', undefined, 'c1', 'Ромашка', ['Ромашка', 'Без названия']],
  ])('labels its field and offers %s', (_case, noneLabel, value, shown, offered) => {
    view = render(<RecordSelect label="Компания" noneLabel={noneLabel} rows={rows} rowLabel={nameOrUntitled} value={value} onValueChange={vi.fn()} />);
    expect(document.querySelector('label')?.textContent).toBe('Компания');
    expect(trigger().getAttribute('aria-label')).toBe('Компания');
    expect(trigger().textContent).toBe(shown);
    click(trigger());
    expect(optionTexts()).toEqual(offered);
  });
});
