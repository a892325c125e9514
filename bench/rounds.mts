// Figures of several rounds of a benchmark, each figure worse when larger (a rate is kept as its time).

/** The median and the worst (largest) of a figure's rounds. */
export type Spread = { median: number; worst: number };

export function spread(values: number[]): Spread | null {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  const median = sorted.length % 2 === 1 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
  return { median, worst: sorted.at(-1)! };
}

export const median = (values: number[]) => spread(values)?.median ?? NaN;
