export const APP_VERSION = '0.5.7';

/** The backend address without its web scheme: "https://crm.example" gives "crm.example". */
export function backendHost(url: string): string {
  return url.replace(/^https?:\/\//i, '');
}

/** "3 правок" with changes waiting, "нет" without. */
export function queuedText(count: number): string {
  return count > 0 ? `${count} правок` : 'нет';
}

/** "Отклонено сервером: 2" with refused changes kept on the device; nothing without. */
export function refusedLine(count: number): string | null {
  return count > 0 ? `Отклонено сервером: ${count}` : null;
}

/** Refused changes listed in the dialog; the rest are counted, and all are in the file. */
export const REFUSED_SHOWN_MAX = 200;

export function refusedMoreText(count: number): string | null {
  return count > REFUSED_SHOWN_MAX ? `И ещё ${count - REFUSED_SHOWN_MAX}` : null;
}

export function refusedDeleteText(count: number): string {
  return `Изменения (${count}) будут удалены с этого устройства и не попадут на сервер. Перед удалением их можно сохранить в файл.`;
}
