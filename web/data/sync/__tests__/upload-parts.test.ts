import { describe, expect, it } from 'vitest';
import type { UploadOperation } from '../../session/backend-api';
import { refusalReason, refusalToastDescription, refusalToastTitle, titleOfRow } from '../refused-upload';
import { createRefusalReporter, type RefusalToast } from '../upload-failure';
import { backendRefusalError, cutWritePart, readAnswerStart, utf8ByteLength, writeBody, type WriteLimits, type WritePart } from '../upload-parts';

/** The requests the operations go in, cut one after the other. */
function splitWriteParts(ops: readonly UploadOperation[], limits: WriteLimits): WritePart[] {
  const parts: WritePart[] = [];
  for (let at = 0; at < ops.length; at += parts[parts.length - 1]!.ops.length) parts.push(cutWritePart(ops, limits, at));
  return parts;
}

const op = (id: string, data: Record<string, unknown> | null = { name: id }): UploadOperation => ({ op: 'PUT', table: 'Company', id, data });

describe('write bodies', () => {
  it.each([['ascii'], ['Кириллица'], ['emoji 😀 and ✓'], ['lone \ud800 surrogate'], ['quote " and \\ and \n']])(
    'counts %s as the bytes that are sent',
    (text) => {
      const body = writeBody([op('a', { name: text })]);
      expect(body).toBe(JSON.stringify({ ops: [op('a', { name: text })] }));
      expect(utf8ByteLength(body)).toBe(new TextEncoder().encode(body).length);
    },
  );

  it('cuts at the operation bound and at the byte bound, never reorders, and sends an oversized operation alone', () => {
    const ops = [op('1'), op('2'), op('3', { name: 'я'.repeat(500) }), op('4'), op('5')];
    const parts = splitWriteParts(ops, { maxOps: 2, maxBodyBytes: 300 });
    expect(parts.map((part) => part.ops.map((o) => o.id))).toEqual([['1', '2'], ['3'], ['4', '5']]);
    for (const part of parts) {
      expect(part.body).toBe(JSON.stringify({ ops: part.ops }));
      expect(part.bytes).toBe(new TextEncoder().encode(part.body).length);
    }
    expect(utf8ByteLength(parts[1]!.body)).toBeGreaterThan(300);
  });

  it('fills a part up to exactly the byte bound', () => {
    const ops = [op('1'), op('2'), op('3')];
    const exact = utf8ByteLength(writeBody(ops.slice(0, 2)));
    expect(splitWriteParts(ops, { maxOps: 10, maxBodyBytes: exact }).map((p) => p.ops.length)).toEqual([2, 1]);
    expect(splitWriteParts(ops, { maxOps: 10, maxBodyBytes: exact - 1 }).map((p) => p.ops.length)).toEqual([1, 1, 1]);
  });
});

describe('backendRefusalError', () => {
  it.each([
    ['{"ok":false,"error":"only an owner"}', 'only an owner'],
    ['{"ok":false,"error":"","limit":5}', ''],
    ['<html>Forbidden</html>', null],
    ['', null],
    ['{"ok":false}', null],
    ['{"ok":true,"error":"x"}', null],
    ['["ok", false]', null],
  ])('%j gives %j', (body, error) => {
    expect(backendRefusalError(body)).toBe(error);
  });

  it('cuts a long backend text', () => {
    expect(backendRefusalError(JSON.stringify({ ok: false, error: 'x'.repeat(2_000) }))).toHaveLength(500);
  });
});

describe('readAnswerStart', () => {
  const streamOf = (chunks: Uint8Array[], onPull: () => void = () => undefined) => {
    let at = 0;
    return new ReadableStream<Uint8Array>({
      pull(controller) {
        onPull();
        if (at < chunks.length) controller.enqueue(chunks[at++]!);
        else controller.close();
      },
    });
  };

  it('reads at most 64 KiB of an endless body and stops asking for more', async () => {
    let pulls = 0;
    let cancelled = false;
    const endless = new ReadableStream<Uint8Array>({
      pull(controller) {
        pulls++;
        controller.enqueue(new Uint8Array(10_000).fill(0x78));
      },
      cancel() {
        cancelled = true;
      },
    });
    const text = await readAnswerStart({ body: endless });
    expect(text).toHaveLength(64 * 1024);
    expect(pulls).toBeLessThanOrEqual(9);
    expect(cancelled).toBe(true);
  });

  it('keeps the backend\'s longest refusal whole, in chunks and in Cyrillic', async () => {
    const refusal = JSON.stringify({ ok: false, error: `ops[0]: ${'значение '.repeat(3_000)}` });
    const bytes = new TextEncoder().encode(refusal);
    expect(bytes.length).toBeLessThan(64 * 1024);
    const chunks = Array.from({ length: Math.ceil(bytes.length / 999) }, (_, i) => bytes.subarray(i * 999, (i + 1) * 999));
    const text = await readAnswerStart({ body: streamOf(chunks) });
    expect(text).toBe(refusal);
    expect(backendRefusalError(text)).toMatch(/^ops\[0\]: значение/);
  });

  it('judges a body that stalls after its start by what arrived within the wait, and lets it go', async () => {
    let cancelled = false;
    let pulls = 0;
    const stalled = new ReadableStream<Uint8Array>({
      pull(controller) {
        // The start arrives; then nothing more, ever.
        if (pulls++ === 0) controller.enqueue(new TextEncoder().encode('{"ok":false,'));
        return new Promise<void>(() => undefined);
      },
      cancel() {
        cancelled = true;
      },
    });
    expect(await readAnswerStart({ body: stalled }, 64 * 1024, 50)).toBe('{"ok":false,');
    expect(cancelled).toBe(true);
  });

  it.each([
    ['no body', null, ''],
    ['a body cut off on the way', (() => {
      let pulls = 0;
      return new ReadableStream<Uint8Array>({
        pull(controller) {
          if (pulls++ === 0) controller.enqueue(new TextEncoder().encode('<html>'));
          else controller.error(new TypeError('network error'));
        },
      });
    })(), '<html>'],
  ])('%s is judged by what arrived', async (_name, body, text) => {
    expect(await readAnswerStart({ body })).toBe(text);
  });
});

describe('refusal texts', () => {
  it.each([
    [{ table: 'User', title: 'Анна Соколова' }, 'Участник команды «Анна Соколова». Изменения сохранены на устройстве: их можно отправить снова или удалить в настройках.'],
    [{ table: 'TaskComment', title: null }, 'Комментарий. Изменения сохранены на устройстве: их можно отправить снова или удалить в настройках.'],
  ])('%o', (record, text) => {
    expect(refusalToastDescription({ op: { op: 'PATCH', table: record.table, id: 'x', data: {} }, title: record.title })).toBe(text);
  });

  it('names the status when the backend gave no text', () => {
    expect(refusalReason({ status: 403, error: '' })).toBe('Сервер ответил 403');
    expect(refusalToastTitle(12)).toBe('Сервер отклонил изменения: 12');
  });

  it('titles a contact by both names and leaves tables without a title unnamed', () => {
    expect(titleOfRow('Contact', { firstName: 'Ольга', lastName: null })).toBe('Ольга');
    expect(titleOfRow('TaskComment', { body: 'x' })).toBeNull();
    expect(titleOfRow('Task', { title: 'x'.repeat(100) })).toHaveLength(80);
  });
});

describe('createRefusalReporter', () => {
  const refused = (id: string) => [{ status: 403, error: 'no', refusedAt: 'T', op: { op: 'PATCH' as const, table: 'Deal', id, data: {} }, title: id }];

  it('updates one toast for refusals within 15 s, keeps a closed one closed until then, and starts anew after', () => {
    let clock = 0;
    const shown: RefusalToast[] = [];
    const report = createRefusalReporter((toast) => shown.push(toast), () => clock);
    report(refused('a'));
    clock += 3_000;
    report(refused('b'));
    expect(shown.map((t) => [t.title, t.entries.length, t.description.startsWith('Сделка «a»')])).toEqual([
      ['Сервер отклонил изменения: 1', 1, true],
      ['Сервер отклонил изменения: 2', 2, true],
    ]);
    shown[0]!.onGone(); // a stale version going away changes nothing
    clock += 1_000;
    report(refused('c'));
    expect(shown).toHaveLength(3);
    shown[2]!.onGone();
    clock += 1_000;
    report(refused('d'));
    expect(shown).toHaveLength(3);
    clock += 10_000;
    report(refused('e'));
    expect(shown.map((t) => t.title).at(-1)).toBe('Сервер отклонил изменения: 1');
  });
});
