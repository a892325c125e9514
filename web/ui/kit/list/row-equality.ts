// Every live-query run delivers new row objects; memoised rows compare them by their fields.

/** Two flat rows with the same fields and values. */
export function sameRowFields<Row extends object>(a: Row, b: Row): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof Row)[];
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

/** Props equal by identity, except `row`, compared by its fields. */
export function samePropsWithRow<P extends { row: object }>(previous: P, next: P): boolean {
  for (const key of Object.keys(next) as (keyof P)[]) {
    if (key === 'row') continue;
    if (previous[key] !== next[key]) return false;
  }
  return sameRowFields(previous.row, next.row);
}
