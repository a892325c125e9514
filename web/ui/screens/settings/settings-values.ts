export const APP_VERSION = '0.5.7';

/** The backend address without its web scheme: "https://crm.example" gives "crm.example". */
export function backendHost(url: string): string {
  return url.replace(/^https?:\/\//i, '');
}

/** "3 правок" with changes waiting, "нет" without. */
export function queuedText(count: number): string {
  return count > 0 ? `${count} правок` : 'нет';
}
