// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, render, settle, type Rendered } from '../../kit/__tests__/render';
import type { QuickCreateMode } from '../shortcuts';

const db = vi.hoisted(() => ({ execute: vi.fn(), pipelineRows: [] as unknown[] }));
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));
const session = vi.hoisted(() => ({ user: { id: 'u1' } as Record<string, unknown> | null }));

vi.mock('../../../data/org-database', () => ({
  useDatabase: () => ({ execute: db.execute }),
  useLiveQuery: () => ({ data: db.pipelineRows, error: null }),
}));
vi.mock('../../../data/session/session-store', () => ({ getUser: () => session.user }));
vi.mock('../../kit/toast', () => toasts);

const { QuickCreateDialog } = await import('../quick-create-dialog');

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((res) => (resolve = res));
  return { promise, resolve };
}

let view: Rendered | null = null;
const handlers = { onClose: vi.fn(), onGoto: vi.fn() };
const show = (mode: QuickCreateMode | null) => {
  const node = <QuickCreateDialog mode={mode} onClose={handlers.onClose} onGoto={handlers.onGoto} />;
  if (view) view.rerender(node);
  else view = render(node);
};

beforeEach(() => {
  db.pipelineRows = [{ pipelineId: 'p1', organizationId: 'org1', stageId: 's1' }];
  db.execute.mockResolvedValue(undefined);
  session.user = { id: 'u1' };
});
afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

const inputs = () => [...document.querySelectorAll<HTMLInputElement>('[role="dialog"] input')];

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  act(() => {
    setter?.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function submit() {
  const form = document.querySelector('[role="dialog"] form') as HTMLFormElement;
  act(() => form.requestSubmit());
  await settle();
}

describe('QuickCreateDialog', () => {
  it.each<[QuickCreateMode, string, string[]]>([
    ['task', 'Новая задача', ['Название']],
    ['deal', 'Новая сделка', ['Название', 'Бюджет, ₽ (необязательно)']],
    ['lead', 'Новый лид', ['Имя лида', 'Email (необязательно)']],
  ])('shows the %s form', (mode, title, placeholders) => {
    show(mode);
    expect(document.querySelector('[role="dialog"] h2')?.textContent).toBe(title);
    expect(inputs().map((input) => input.placeholder)).toEqual(placeholders);
    expect(buttonByText('Создать')?.disabled).toBe(true);
    type(inputs()[0], '   ');
    expect(buttonByText('Создать')?.disabled).toBe(true);
  });

  it('creates a task once, says so, goes to the list and closes', async () => {
    show('task');
    type(inputs()[0], '  Позвонить  ');
    const writing = deferred();
    db.execute.mockReturnValue(writing.promise);
    const form = document.querySelector('[role="dialog"] form') as HTMLFormElement;
    act(() => form.requestSubmit());
    act(() => form.requestSubmit());
    expect(buttonByText('Создать')?.disabled).toBe(true);
    await act(async () => writing.resolve());
    expect(db.execute).toHaveBeenCalledTimes(1);
    const [sql, params] = db.execute.mock.calls[0] as [string, unknown[]];
    expect(sql).toContain('INSERT INTO "Task"');
    expect(params.slice(1, 4)).toEqual(['Позвонить', 'TODO', 'MEDIUM']);
    expect(params[4]).toBe(params[5]);
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Новая задача — создано');
    expect(handlers.onGoto).toHaveBeenCalledWith('tasks');
    expect(handlers.onClose).toHaveBeenCalledTimes(1);
    expect(handlers.onGoto.mock.invocationCallOrder[0]).toBeLessThan(handlers.onClose.mock.invocationCallOrder[0]);
  });

  it('keeps the dialog and the text when the insert fails', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    db.execute.mockRejectedValue(new Error('disk I/O error'));
    show('lead');
    type(inputs()[0], 'Иван');
    type(inputs()[1], 'ivan@example.ru');
    await submit();
    expect(toasts.toastError).toHaveBeenCalledWith('Не удалось создать');
    expect(log.mock.calls.some((call) => call[0] === 'quick-create:')).toBe(true);
    expect(handlers.onClose).not.toHaveBeenCalled();
    expect(inputs().map((input) => input.value)).toEqual(['Иван', 'ivan@example.ru']);
    expect(buttonByText('Создать')?.disabled).toBe(false);
    log.mockRestore();
  });

  it.each([
    ['no default pipeline', () => (db.pipelineRows = [])],
    ['a pipeline without stages', () => (db.pipelineRows = [{ pipelineId: 'p1', organizationId: 'org1', stageId: null }])],
    ['no session user', () => (session.user = null)],
  ])('refuses a deal with %s', async (_name, arrange) => {
    arrange();
    show('deal');
    type(inputs()[0], 'Поставка');
    await submit();
    expect(toasts.toastError).toHaveBeenCalledWith('Нет воронки по умолчанию');
    expect(db.execute).not.toHaveBeenCalled();
    expect(handlers.onClose).not.toHaveBeenCalled();
    expect(buttonByText('Создать')?.disabled).toBe(false);
  });

  it('writes a deal into the default pipeline and opens it on the deals board', async () => {
    show('deal');
    type(inputs()[0], 'Поставка');
    type(inputs()[1], '1 500,50');
    await submit();
    const params = db.execute.mock.calls[0][1] as unknown[];
    expect(params.slice(1, 5)).toEqual(['Поставка', 1500.5, 1500.5, 'RUB']);
    expect(params.slice(6, 10)).toEqual(['org1', 'p1', 's1', 'u1']);
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Новая сделка — создано');
    expect(handlers.onGoto).toHaveBeenCalledWith('deals', params[0]);
  });

  it('starts every opening from empty fields', () => {
    show('lead');
    type(inputs()[0], 'Иван');
    type(inputs()[1], 'ivan@');
    show(null);
    show('lead');
    expect(inputs().map((input) => input.value)).toEqual(['', '']);
  });
});
