// What the header's sync badge says for a sync status and a queue size.

export type SyncBadgeState = {
  text: string;
  title: string;
  icon: 'offline' | 'uploading' | 'synced';
  tone: 'destructive' | 'primary' | 'muted';
  spinning: boolean;
};

export function syncBadgeState(input: { connected: boolean; uploading: boolean; queued: number }): SyncBadgeState {
  const spinning = input.uploading;
  if (!input.connected) {
    return { text: 'Оффлайн', title: 'Нет сети — изменения сохраняются локально', icon: 'offline', tone: 'destructive', spinning };
  }
  if (input.queued > 0) {
    return { text: `Выгрузка · ${input.queued}`, title: `${input.queued} правок ожидают выгрузки`, icon: 'uploading', tone: 'primary', spinning };
  }
  if (input.uploading) {
    return { text: 'Выгрузка…', title: 'Все изменения синхронизированы', icon: 'uploading', tone: 'primary', spinning };
  }
  return { text: 'Синхронизировано', title: 'Все изменения синхронизированы', icon: 'synced', tone: 'muted', spinning };
}
