// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { RefusedChangesDialogProps } from '../refused-changes-dialog';
import { buttonByText, click, pressButton, render, settle, type Rendered } from '../../../kit/__tests__/render';

const data = vi.hoisted(() => ({ resendRefused: vi.fn(), deleteRefused: vi.fn(), downloadFile: vi.fn() }));

vi.mock('../../../../data/org-database', () => ({ useDatabase: () => 'db' }));
vi.mock('../../../../data/sync/refused-changes', () => ({ resendRefused: data.resendRefused, deleteRefused: data.deleteRefused }));
vi.mock('../../../../shared/download-file', () => ({ downloadFile: data.downloadFile }));

const { RefusedChangesDialog } = await import('../refused-changes-dialog');
type RefusedChange = RefusedChangesDialogProps['changes'][number];

const changes = [
  { id: 1, status: 403, error: 'only an owner', refusedAt: 'T1', op: { op: 'PATCH' as const, table: 'User', id: 'u1', data: { jobTitle: 'x' } }, title: 'Анна Соколова' },
  { id: 2, status: 400, error: '', refusedAt: 'T2', op: { op: 'DELETE' as const, table: 'TaskComment', id: 'c1', data: null }, title: null },
];

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

function open(onOpenChange = vi.fn()) {
  view = render(<RefusedChangesDialog open onOpenChange={onOpenChange} changes={changes} ownerId="u-anna" />);
  return onOpenChange;
}

const texts = (slot: string) => [...document.querySelectorAll(`[data-slot="${slot}"]`)].map((node) => node.textContent);

describe('RefusedChangesDialog', () => {
  it('lists each record by table and title with the backend\'s reason, and saves them all to the file', () => {
    open();
    expect(texts('refused-record')).toEqual(['Участник команды «Анна Соколова»', 'Комментарий']);
    expect(texts('refused-reason')).toEqual(['only an owner', 'Сервер ответил 400']);
    click(buttonByText('Сохранить в файл'));
    const [name, text] = data.downloadFile.mock.calls[0]!;
    expect(name).toBe('refused-changes.json');
    expect((JSON.parse(text as string) as { refusals: { ops: unknown[] }[] }).refusals.map((r) => r.ops)).toEqual([[changes[0]!.op], [changes[1]!.op]]);
  });

  it('sends them again for their account and closes', async () => {
    data.resendRefused.mockResolvedValue(2);
    const onOpenChange = open();
    await pressButton('Отправить снова');
    expect(data.resendRefused).toHaveBeenCalledWith('db', 'u-anna', [1, 2]);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('asks before it deletes; cancelling deletes nothing', async () => {
    data.deleteRefused.mockResolvedValue(undefined);
    open();
    click(buttonByText('Удалить'));
    const confirm = [...document.querySelectorAll('[data-slot="confirm-dialog"]')].at(-1)!;
    expect(confirm.querySelector('h2')?.textContent).toBe('Удалить отклонённые изменения?');
    expect(confirm.querySelector('p')?.textContent).toBe(
      'Изменения (2) будут удалены с этого устройства и не попадут на сервер. Перед удалением их можно сохранить в файл.',
    );
    click(buttonByText('Отмена', confirm));
    expect(data.deleteRefused).not.toHaveBeenCalled();
    click(buttonByText('Удалить'));
    const again = [...document.querySelectorAll('[data-slot="confirm-dialog"]')].at(-1)!;
    click(buttonByText('Удалить', again));
    await settle();
    expect(data.deleteRefused).toHaveBeenCalledWith('db', 'u-anna', [1, 2]);
  });

  it('acts on the changes it listed when it opened: one refused while it is open is neither shown, saved, sent nor deleted', async () => {
    data.resendRefused.mockResolvedValue(2);
    data.deleteRefused.mockResolvedValue(undefined);
    const later = { id: 3, status: 403, error: 'later', refusedAt: 'T3', op: { op: 'PATCH' as const, table: 'Deal', id: 'd9', data: {} }, title: 'Поздняя' };
    const dialog = (props: { open: boolean; changes: RefusedChange[] }) => <RefusedChangesDialog onOpenChange={vi.fn()} ownerId="u-anna" {...props} />;
    view = render(dialog({ open: true, changes }));
    view.rerender(dialog({ open: true, changes: [...changes, later] }));
    expect(texts('refused-record')).toEqual(['Участник команды «Анна Соколова»', 'Комментарий']);
    click(buttonByText('Сохранить в файл'));
    expect((JSON.parse(data.downloadFile.mock.calls[0]![1] as string) as { refusals: unknown[] }).refusals).toHaveLength(2);
    await pressButton('Отправить снова');
    expect(data.resendRefused).toHaveBeenCalledWith('db', 'u-anna', [1, 2]);
    click(buttonByText('Удалить'));
    const confirm = [...document.querySelectorAll('[data-slot="confirm-dialog"]')].at(-1)!;
    expect(confirm.querySelector('p')?.textContent).toContain('Изменения (2)');
    click(buttonByText('Удалить', confirm));
    await settle();
    expect(data.deleteRefused).toHaveBeenCalledWith('db', 'u-anna', [1, 2]);
    // Opened again, it lists what there is then.
    view.rerender(dialog({ open: false, changes: [...changes, later] }));
    view.rerender(dialog({ open: true, changes: [...changes, later] }));
    expect(texts('refused-record')).toEqual(['Участник команды «Анна Соколова»', 'Комментарий', 'Сделка «Поздняя»']);
  });
});
