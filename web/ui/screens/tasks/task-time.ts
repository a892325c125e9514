/** Sum of the entries' seconds; NULL and non-finite values count as 0. */
export function totalLoggedSeconds(logs: readonly { durationSeconds: number | null }[]): number {
  return logs.reduce((sum, log) => sum + (Number.isFinite(log.durationSeconds) ? Number(log.durationSeconds) : 0), 0);
}

/** "1.5ч / 4ч" against the estimate, and whether the logged hours exceed it; null without an estimate. */
export function loggedHoursText(totalSeconds: number, estimateHours: number | null): { text: string; over: boolean } | null {
  if (estimateHours === null || !Number.isFinite(estimateHours)) return null;
  const hours = Math.round((totalSeconds / 3600) * 10) / 10;
  return { text: `${hours}ч / ${estimateHours}ч`, over: hours > estimateHours };
}
