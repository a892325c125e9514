// Stage types of a pipeline's columns, in the order the stage editor offers them.
// A deal in an OPEN stage is open; WON and LOST stages close it.

export type StageType = 'OPEN' | 'WON' | 'LOST';

export const STAGE_TYPES: readonly StageType[] = ['OPEN', 'WON', 'LOST'];

export const STAGE_TYPE_LABELS: Readonly<Record<StageType, string>> = {
  OPEN: 'В работе',
  WON: 'Выиграна',
  LOST: 'Проиграна',
};

/** A stored type code as one of ours; anything unknown (or absent) counts as OPEN. */
export function stageTypeOf(code: unknown): StageType {
  return code === 'WON' || code === 'LOST' ? code : 'OPEN';
}
