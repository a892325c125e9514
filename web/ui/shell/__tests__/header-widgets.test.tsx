// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, settle, type Rendered } from '../../kit/__tests__/render';

const api = vi.hoisted(() => ({ listWorkspaces: vi.fn(), switchWorkspace: vi.fn() }));
const session = vi.hoisted(() => ({
  user: { id: 'u1', organizationId: 'org-a', organizationName: '' } as Record<string, unknown> | null,
  clearSession: vi.fn(),
}));
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastError: vi.fn() }));
const queue = vi.hoisted(() => ({ count: 0, readNow: vi.fn() }));

vi.mock('../../../data/session/backend-api', () => ({ BackendApi: api }));
vi.mock('../../../data/session/session-store', () => ({
  useSession: () => ({ token: 't', user: session.user }),
  clearSession: session.clearSession,
}));
vi.mock('../../kit/toast', () => toasts);
vi.mock('../../../data/org-database', () => ({ useUploadQueueCount: () => queue.count, useReadUploadQueueCountNow: () => queue.readNow }));

const { WorkspaceSwitcher } = await import('../workspace-switcher');
const { SignOutButton } = await import('../sign-out-button');

// The select's popup measures and captures the pointer, which jsdom does not do.
beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => undefined;
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => undefined;
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

let view: Rendered | null = null;
beforeEach(() => {
  session.user = { id: 'u1', organizationId: 'org-a', organizationName: '' };
  queue.count = 0;
});
afterEach(() => {
  view?.unmount();
  view = null;
  vi.resetAllMocks();
});

const trigger = () => document.querySelector<HTMLElement>('[role="combobox"]');
const optionLabels = () => [...document.querySelectorAll('[role="option"]')].map((option) => option.textContent);

function openSelect() {
  const element = trigger();
  if (!element) throw new Error('no select');
  act(() => {
    element.focus();
    element.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  });
}

function choose(label: string) {
  const option = [...document.querySelectorAll<HTMLElement>('[role="option"]')].find((o) => o.textContent === label);
  click(option ?? null);
}

async function showSwitcher(list: unknown) {
  api.listWorkspaces.mockResolvedValue(list);
  view = render(<WorkspaceSwitcher />);
  await settle();
}

const TWO = [
  { userId: 'u1', organizationName: 'ООО «Вектор»' },
  { userId: 'u2', organizationName: 'Студия «Лист»' },
];

describe('WorkspaceSwitcher', () => {
  it.each([
    ['one workspace', [TWO[0]], { id: 'u1', organizationName: '' }, 'ООО «Вектор»'],
    ['none listed, no name in the session', [], { id: 'u1', organizationName: '' }, 'Пространство'],
    ['the session name first', [TWO[0]], { id: 'u1', organizationName: 'Сессия' }, 'Сессия'],
    ['a failed list', new Error('workspaces: 503'), { id: 'u1' }, 'Пространство'],
  ])('shows plain text with %s', async (_name, list, user, text) => {
    session.user = user;
    if (list instanceof Error) api.listWorkspaces.mockRejectedValue(list);
    else api.listWorkspaces.mockResolvedValue(list);
    view = render(<WorkspaceSwitcher />);
    await settle();
    expect(trigger()).toBeNull();
    expect(view.container.textContent).toBe(text);
    expect(view.container.firstElementChild?.getAttribute('title')).toBe(text);
  });

  it('offers the listed workspaces once each, in the order received', async () => {
    await showSwitcher([
      TWO[0],
      { userId: '', organizationName: 'Пусто' },
      { userId: 7, organizationName: 'Число' },
      { organizationName: 'Без id' },
      { userId: 'u1', organizationName: 'Дубль' },
      TWO[1],
    ]);
    expect(trigger()?.getAttribute('aria-label')).toBe('Пространство');
    expect(trigger()?.textContent).toBe('ООО «Вектор»');
    openSelect();
    expect(optionLabels()).toEqual(['ООО «Вектор»', 'Студия «Лист»']);
  });

  it('switches to another workspace, disabled while it runs, and says where', async () => {
    await showSwitcher(TWO);
    const switching = deferred<unknown>();
    api.switchWorkspace.mockReturnValue(switching.promise);
    openSelect();
    choose('Студия «Лист»');
    expect(api.switchWorkspace).toHaveBeenCalledWith('u2');
    expect(trigger()?.hasAttribute('disabled')).toBe(true);
    await act(async () => switching.resolve({ id: 'u2' }));
    expect(toasts.toastSuccess).toHaveBeenCalledWith('Пространство: Студия «Лист»');
    expect(trigger()?.hasAttribute('disabled')).toBe(false);
  });

  it('does nothing when the current workspace is chosen', async () => {
    await showSwitcher(TWO);
    openSelect();
    choose('ООО «Вектор»');
    await settle();
    expect(api.switchWorkspace).not.toHaveBeenCalled();
  });

  it.each([
    ['an error', new Error('Нет доступа к пространству'), 'Нет доступа к пространству'],
    ['something else', 'boom', 'Не удалось переключить'],
  ])('shows the failure of a switch: %s', async (_name, failure, text) => {
    await showSwitcher(TWO);
    api.switchWorkspace.mockRejectedValue(failure);
    openSelect();
    choose('Студия «Лист»');
    await settle();
    expect(toasts.toastError).toHaveBeenCalledWith(text);
    expect(toasts.toastSuccess).not.toHaveBeenCalled();
    expect(trigger()?.hasAttribute('disabled')).toBe(false);
  });

  it('reloads the list when the organisation changes and drops an older answer', async () => {
    const first = deferred<unknown>();
    api.listWorkspaces.mockReturnValueOnce(first.promise).mockResolvedValueOnce(TWO);
    view = render(<WorkspaceSwitcher />);
    session.user = { id: 'u2', organizationId: 'org-b', organizationName: '' };
    view.rerender(<WorkspaceSwitcher />);
    await settle();
    await act(async () => first.resolve([TWO[0]]));
    expect(api.listWorkspaces).toHaveBeenCalledTimes(2);
    expect(trigger()?.textContent).toBe('Студия «Лист»');
  });
});

describe('SignOutButton', () => {
  const SECOND = 'Локальные данные останутся на устройстве, но синхронизация остановится до следующего входа.';
  const openDialog = () => click(document.querySelector('button[aria-label="Выйти"]'));
  const dialog = () => document.querySelector('[role="dialog"]');

  it.each([
    ['an e-mail', 'anna@example.ru', `anna@example.ru. ${SECOND}`],
    ['no e-mail', null, SECOND],
  ])('asks first, with %s in the description', (_name, email, description) => {
    view = render(<SignOutButton email={email} />);
    expect(document.querySelector('button[aria-label="Выйти"]')?.getAttribute('title')).toBe('Выйти');
    expect(dialog()).toBeNull();
    openDialog();
    expect(dialog()?.querySelector('h2')?.textContent).toBe('Выйти из аккаунта?');
    expect(dialog()?.querySelector('p')?.textContent).toBe(description);
    expect(dialog()?.querySelector('[data-slot="sign-out-unsent"]')).toBeNull();
    expect(session.clearSession).not.toHaveBeenCalled();
  });

  it('adds how many changes are not sent yet, when there are any', () => {
    queue.count = 3;
    view = render(<SignOutButton email="anna@example.ru" />);
    openDialog();
    expect(queue.readNow).toHaveBeenCalledTimes(1);
    expect(dialog()?.querySelector('p')?.textContent).toBe(`anna@example.ru. ${SECOND}`);
    expect(dialog()?.querySelector('[data-slot="sign-out-unsent"]')?.textContent).toBe(
      'Не отправлено изменений: 3. Они уйдут при следующем входе в этот аккаунт.',
    );
  });

  it('cancels without signing out, and signs out with the second button', () => {
    view = render(<SignOutButton email="anna@example.ru" />);
    openDialog();
    click(buttonByText('Отмена', dialog() ?? document));
    expect(dialog()).toBeNull();
    expect(session.clearSession).not.toHaveBeenCalled();
    openDialog();
    click(buttonByText('Выйти', dialog() ?? document));
    expect(session.clearSession).toHaveBeenCalledTimes(1);
  });
});
