// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, pressButton, render, type Rendered } from '../../kit/__tests__/render';

const state = vi.hoisted(() => ({
  held: [] as { userId: string; email: string | null; count: number }[],
  discardHeld: vi.fn(),
  downloadFile: vi.fn(),
}));

vi.mock('../../../data/org-database', () => ({ useDatabase: () => ({}), useHeldChanges: () => state.held }));
vi.mock('../../../data/database-registry', () => ({ discardHeld: state.discardHeld }));
vi.mock('../../../shared/download-file', () => ({ downloadFile: state.downloadFile }));

const { HeldChangesDialog } = await import('../held-changes-dialog');

const ANNA = { userId: 'u-anna', email: 'anna@org.test', count: 2 };
const OLGA = { userId: 'u-olga', email: null, count: 1 };
const dialogText = () => document.querySelector('[role="dialog"] p')?.textContent ?? null;

let view: Rendered | null = null;
beforeEach(() => {
  state.held = [ANNA, OLGA];
});
afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

describe('HeldChangesDialog', () => {
  it('names each account in turn; keeping closes it, saving writes the file of its operations and discards them', async () => {
    const ops = [{ op: 'PATCH', table: 'Task', id: 't1', data: { title: 'x' } }];
    state.discardHeld.mockResolvedValue(ops);
    view = render(<HeldChangesDialog />);
    expect(dialogText()).toBe(
      'На этом устройстве есть изменения аккаунта anna@org.test, ещё не отправленные на сервер: 2. Их можно оставить — они уйдут при следующем входе этого аккаунта — или сохранить в файл и удалить с устройства.',
    );
    await pressButton('Оставить для этого аккаунта');
    expect(state.discardHeld).not.toHaveBeenCalled();
    expect(dialogText()).toContain('изменения другого аккаунта, ещё не отправленные на сервер: 1.');
    await pressButton('Сохранить в файл и удалить');
    expect(state.discardHeld).toHaveBeenCalledWith({}, 'u-olga');
    const [name, text] = state.downloadFile.mock.calls[0]!;
    expect(name).toBe('unsent-changes.json');
    expect(JSON.parse(text as string)).toMatchObject({ account: null, ops });
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it('a failed discard writes no file and keeps asking', async () => {
    state.held = [ANNA];
    state.discardHeld.mockRejectedValue(new Error('disk'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    view = render(<HeldChangesDialog />);
    await pressButton('Сохранить в файл и удалить');
    expect(state.downloadFile).not.toHaveBeenCalled();
    expect(buttonByText('Сохранить в файл и удалить')).not.toBeNull();
  });
});
