// Every live-query run delivers new row objects; memoised rows compare them by their fields.

/** Two flat rows with the same fields and values. */
export function sameRowFields<Row extends object>(a: Row, b: Row): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof Row)[];
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

/** Props equal by identity, except the one at `rowKey`, a row compared by its fields. */
export function samePropsWithRowAt<K extends string>(rowKey: K) {
  return <P extends Record<K, object>>(previous: P, next: P): boolean => {
    for (const key of Object.keys(next) as (keyof P)[]) {
      if (key === rowKey) continue;
      if (previous[key] !== next[key]) return false;
    }
    return sameRowFields(previous[rowKey], next[rowKey]);
  };
}

/** Props equal by identity, except `row`, compared by its fields. */
export const samePropsWithRow = samePropsWithRowAt('row');
