import { describe, expect, it } from 'vitest';
import { mergeClasses } from '../merge-classes';

describe('mergeClasses', () => {
  it.each([
    { parts: ['h-9 w-full', 'h-12'], classes: 'w-full h-12' },
    { parts: ['px-3 py-1', 'p-0'], classes: 'p-0' },
    { parts: ['a', false, null, undefined, '', 'b'], classes: 'a b' },
    { parts: ['a', ['b', ['c', false]], { d: true, e: false }], classes: 'a b c d' },
    { parts: ['text-sm text-muted-foreground', 'text-destructive'], classes: 'text-sm text-destructive' },
    { parts: ['max-w-lg', 'max-w-sm'], classes: 'max-w-sm' },
    { parts: ['bg-primary hover:bg-primary/90', 'bg-destructive'], classes: 'hover:bg-primary/90 bg-destructive' },
    { parts: [' a  ', 'b'], classes: 'a b' },
    { parts: [1, 'z'], classes: '1 z' },
    { parts: [], classes: '' },
  ])('$classes', ({ parts, classes }) => {
    expect(mergeClasses(...parts)).toBe(classes);
  });
});
