// What a write resolves to when the row it was meant to change (or the parent it was meant to add to)
// is gone: it wrote nothing, and the caller must not report success.
export const ROW_GONE: unique symbol = Symbol('row-gone');
export type RowGone = typeof ROW_GONE;
