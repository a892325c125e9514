// What the notice about another account's unsent changes says.
import type { HeldChanges } from '../../data/sync/queue-owner';

export const HELD_TITLE = 'Неотправленные изменения другого аккаунта';
export const HELD_ACKNOWLEDGE = 'Понятно';

export function heldDescription(held: HeldChanges): string {
  const account = held.email ? `аккаунта ${held.email}` : 'другого аккаунта';
  return `На этом устройстве есть изменения ${account}, ещё не отправленные на сервер: ${held.count}. Они будут отправлены, когда этот аккаунт снова войдёт.`;
}

/** The sign-out confirmation's added line; nothing when every change is sent. */
export function unsentLine(queued: number): string | null {
  return queued > 0 ? `Не отправлено изменений: ${queued}. Они уйдут при следующем входе в этот аккаунт.` : null;
}
