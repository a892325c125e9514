import type { Stack } from '../../e2e/lib/stack';

/**
 * Waits until the devstack has accepted `count` writes since its log was cleared, and answers when
 * the first of them came; fails after `limitMs` from `since`.
 */
export async function waitForAcceptedWrites(stack: Stack, count: number, since: number, limitMs: number): Promise<number> {
  let firstAt = 0;
  for (;;) {
    const accepted = (await stack.writes()).filter((w) => w.status >= 200 && w.status < 300).length;
    if (accepted > 0 && firstAt === 0) firstAt = Date.now();
    if (accepted >= count) return firstAt;
    if (Date.now() - since > limitMs) throw new Error(`only ${accepted} of ${count} edits drained`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
