// What the notice about another account's unsent changes says.
import type { HeldChanges } from '../../data/queue-owner';

export const HELD_TITLE = 'Неотправленные изменения другого аккаунта';
export const HELD_KEEP = 'Оставить для этого аккаунта';
export const HELD_DISCARD = 'Сохранить в файл и удалить';
export const HELD_FILE = 'unsent-changes.json';

export function heldDescription(held: HeldChanges): string {
  const account = held.email ? `аккаунта ${held.email}` : 'другого аккаунта';
  return `На этом устройстве есть изменения ${account}, ещё не отправленные на сервер: ${held.count}. Их можно оставить — они уйдут при следующем входе этого аккаунта — или сохранить в файл и удалить с устройства.`;
}

/** The sign-out confirmation's added line; nothing when every change is sent. */
export function unsentLine(queued: number): string | null {
  return queued > 0 ? `Не отправлено изменений: ${queued}. Они уйдут при следующем входе в этот аккаунт.` : null;
}
