import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

export type { ClassValue };

/** Joins class parts and lets a later utility class win over an earlier one of the same group. */
export function mergeClasses(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}
