import { describe, expect, it } from 'vitest';
import { PAYMENT_AMOUNT_MESSAGE, QUANTITY_MESSAGE, readPaymentAmount, readPrice, readQuantity } from '../invoice-actions';

describe('readPaymentAmount', () => {
  it.each([
    ['', 250.4, { ok: true, amount: 250.4 }],
    ['  ', 100, { ok: true, amount: 100 }],
    ['', 0, { ok: false, message: null }],
    ['1 500,50', 100, { ok: true, amount: 1500.5 }],
    ['0', 100, { ok: false, message: PAYMENT_AMOUNT_MESSAGE }],
    ['-5', 100, { ok: false, message: PAYMENT_AMOUNT_MESSAGE }],
    ['abc', 100, { ok: false, message: 'Введите число' }],
    ['2 000 000 000 000', 100, { ok: false, message: 'Введите число не больше 1\u00a0000\u00a0000\u00a0000\u00a0000' }],
  ])('%j with %s left gives %j', (text, left, expected) => {
    expect(readPaymentAmount(text, left)).toEqual(expected);
  });
});

describe('line fields', () => {
  it.each([
    ['', { ok: true, quantity: 1 }],
    ['0', { ok: true, quantity: 1 }],
    ['3', { ok: true, quantity: 3 }],
    ['1,5', { ok: false, message: QUANTITY_MESSAGE }],
    ['-2', { ok: false, message: QUANTITY_MESSAGE }],
    ['x', { ok: false, message: QUANTITY_MESSAGE }],
    ['1 000 001', { ok: false, message: 'Количество: введите число не больше 1\u00a0000\u00a0000' }],
  ])('quantity %j gives %j', (text, expected) => {
    expect(readQuantity(text)).toEqual(expected);
  });

  it.each([
    ['', { ok: true, price: 0 }],
    ['99,90', { ok: true, price: 99.9 }],
    ['12abc', { ok: false, message: 'Цена: введите число' }],
    ['-1', { ok: false, message: 'Цена: введите число не меньше 0' }],
    ['1' + '0'.repeat(308), { ok: false, message: 'Цена: введите число не больше 1\u00a0000\u00a0000\u00a0000\u00a0000' }],
  ])('price %j gives %j', (text, expected) => {
    expect(readPrice(text)).toEqual(expected);
  });
});
