// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { EARLY_THEME_SCRIPT } from '../../kit/theme';

const html = readFileSync(resolve(process.cwd(), 'index.html'), 'utf8');
const inlineScripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1]);

// The inline scripts run as classic scripts of this document.
const runInline = (index: number) => new Function(inlineScripts[index])();

function bootPage() {
  const overlay = () => document.getElementById('boot-error');
  const fail = (error: unknown, message = '') => window.dispatchEvent(new ErrorEvent('error', { error, message }));
  const reject = (reason: unknown) => {
    const event = new Event('unhandledrejection') as Event & { reason?: unknown };
    event.reason = reason;
    window.dispatchEvent(event);
  };
  return { window, overlay, fail, reject };
}

beforeAll(() => runInline(0));
beforeEach(() => document.getElementById('boot-error')?.remove());

const framed = (message: string) => `Ошибка запуска Norvane CRM:\n\n${message}\n\n(сообщите этот текст разработчику)`;

describe('boot page', () => {
  it('holds the guard, the theme and then the module script in its head', () => {
    const head = html.slice(0, html.indexOf('</head>'));
    const guard = head.indexOf('boot-error');
    const theme = head.indexOf('norvane.theme');
    const module = head.indexOf('<script type="module"');
    expect(guard).toBeGreaterThan(0);
    expect(guard).toBeLessThan(theme);
    expect(theme).toBeLessThan(module);
    expect(html).toContain('<html lang="ru">');
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it('shows the stack of a thrown error in the overlay', () => {
    const page = bootPage();
    const error = new page.window.Error('boom');
    error.stack = 'Error: boom\n    at main.js:1:1';
    page.fail(error);
    expect(page.overlay()?.textContent).toBe(framed('Error: boom\n    at main.js:1:1'));
    const style = page.overlay()?.getAttribute('style') ?? '';
    expect(style).toContain('z-index:99999');
    expect(style).toContain('#fca5a5');
    expect(style).toContain('#0b0d0f');
  });

  it('puts the message line before a stack that lacks it', () => {
    const page = bootPage();
    const error = new page.window.TypeError('x is undefined');
    error.stack = 'init@http://app/assets/index.js:1:10';
    page.fail(error);
    expect(page.overlay()?.textContent).toBe(framed('TypeError: x is undefined\ninit@http://app/assets/index.js:1:10'));
  });

  it('keeps one overlay with the latest failure', () => {
    const page = bootPage();
    page.fail(null, 'first');
    page.reject({ message: 'second' });
    expect(page.window.document.querySelectorAll('#boot-error')).toHaveLength(1);
    expect(page.overlay()?.textContent).toBe(framed('second'));
    page.reject('plain reason');
    expect(page.overlay()?.textContent).toBe(framed('plain reason'));
  });

  it('ignores the benign ResizeObserver notices', () => {
    const page = bootPage();
    page.fail(undefined, 'ResizeObserver loop completed with undelivered notifications.');
    page.fail(undefined, 'ResizeObserver loop limit exceeded');
    expect(page.overlay()).toBeNull();
  });

  it('inlines the kit\'s early theme script', () => {
    expect(inlineScripts[1].trim()).toBe(EARLY_THEME_SCRIPT);
  });

  it('applies the dark theme before the bundle unless light is stored', () => {
    for (const [stored, dark] of [[null, true], ['light', false], ['Light', true]] as const) {
      document.documentElement.classList.remove('dark');
      if (stored === null) localStorage.removeItem('norvane.theme');
      else localStorage.setItem('norvane.theme', stored);
      runInline(1);
      expect(document.documentElement.classList.contains('dark')).toBe(dark);
    }
  });
});
