import { describe, expect, it } from 'vitest';
import { samePropsWithRowAt } from '../row-equality';

const handlers = { onOpen: () => undefined };
const sameCard = samePropsWithRowAt('deal');
const card = (deal: Record<string, unknown>, rest: Record<string, unknown> = {}) => ({ deal, handlers, selected: false, ...rest });

describe('samePropsWithRowAt', () => {
  it.each([
    ['a new row object with the same fields', card({ id: 'a', title: 'Сделка' }), true],
    ['a changed field of the row', card({ id: 'a', title: 'Другая' }), false],
    ['a field added to the row', card({ id: 'a', title: 'Сделка', budget: null }), false],
    ['another prop changed', card({ id: 'a', title: 'Сделка' }, { selected: true }), false],
    ['another prop equal by fields only', card({ id: 'a', title: 'Сделка' }, { handlers: { ...handlers } }), false],
  ])('%s', (_, next, same) => {
    expect(sameCard(card({ id: 'a', title: 'Сделка' }), next)).toBe(same);
  });
});
