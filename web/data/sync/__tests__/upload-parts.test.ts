import { describe, expect, it } from 'vitest';
import type { UploadOperation } from '../../session/backend-api';
import { refusalReason, refusalToastDescription, refusalToastTitle, titleOfRow } from '../refused-upload';
import { createRefusalReporter, type RefusalToast } from '../upload-failure';
import { answeredElsewhere, classifyWriteAnswer, classifyWriteStatus, readAnswerStart, splitWriteParts, utf8ByteLength, writeBody } from '../upload-parts';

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
    for (const part of parts) expect(part.body).toBe(JSON.stringify({ ops: part.ops }));
    expect(utf8ByteLength(parts[1]!.body)).toBeGreaterThan(300);
  });

  it('fills a part up to exactly the byte bound', () => {
    const ops = [op('1'), op('2'), op('3')];
    const exact = utf8ByteLength(writeBody(ops.slice(0, 2)));
    expect(splitWriteParts(ops, { maxOps: 10, maxBodyBytes: exact }).map((p) => p.ops.length)).toEqual([2, 1]);
    expect(splitWriteParts(ops, { maxOps: 10, maxBodyBytes: exact - 1 }).map((p) => p.ops.length)).toEqual([1, 1, 1]);
  });
});

describe('classifyWriteStatus', () => {
  it.each([
    [200, 'accepted'],
    [204, 'accepted'],
    [400, 'refused'],
    [403, 'refused'],
    [404, 'refused'],
    [409, 'refused'],
    [413, 'refused'],
    [422, 'refused'],
    [401, 'retry'],
    [408, 'retry'],
    [429, 'retry'],
    [500, 'retry'],
    [502, 'retry'],
    [503, 'retry'],
    [405, 'retry'],
  ])('%i is %s', (status, verdict) => {
    expect(classifyWriteStatus(status)).toBe(verdict);
  });
});

describe('classifyWriteAnswer', () => {
  it.each([
    [403, '{"ok":false,"error":"only an owner"}', { verdict: 'refused', error: 'only an owner' }],
    [400, '{"ok":false,"error":"","limit":5}', { verdict: 'refused', error: '' }],
    [403, '<html>Forbidden</html>', { verdict: 'retry' }],
    [404, '', { verdict: 'retry' }],
    [409, '{"ok":false}', { verdict: 'retry' }],
    [422, '{"ok":true,"error":"x"}', { verdict: 'retry' }],
    [400, '["ok", false]', { verdict: 'retry' }],
    [500, '{"ok":false,"error":"boom"}', { verdict: 'retry' }],
    [401, '{"ok":false,"error":"Unauthorized"}', { verdict: 'retry' }],
    [200, '', { verdict: 'accepted' }],
  ])('%i with %j is %o', (status, body, answer) => {
    expect(classifyWriteAnswer(status, body)).toEqual(answer);
  });

  it('cuts a long backend text', () => {
    const answer = classifyWriteAnswer(400, JSON.stringify({ ok: false, error: 'x'.repeat(2_000) }));
    expect(answer.verdict === 'refused' && answer.error.length).toBe(500);
  });
});

describe('classifyWriteAnswer by where the answer came from and how many operations it was for', () => {
  const writeUrl = 'http://backend.test/api/powersync/write';
  const html413 = '<html><head><title>413 Request Entity Too Large</title></head><body>nginx</body></html>';
  const json413 = '{"ok":false,"error":"Body too large","limit":8388608}';
  it.each([
    ['a 302 to a portal page answering 200', { redirected: true, url: 'http://backend.test/portal/sign-in?next=/api/powersync/write' }, 200, '', 3, 'unreached'],
    ['a redirect to another host', { redirected: true, url: 'https://wifi.example/' }, 200, '', 1, 'unreached'],
    ['a redirect to a page that fails', { redirected: true, url: 'http://backend.test/portal' }, 500, '', 1, 'unreached'],
    ['a 307 to the write path', { redirected: true, url: 'https://backend.test/api/powersync/write' }, 200, '', 1, 'accepted'],
    ['a 308 to the write path, then a 413 for several operations', { redirected: true, url: writeUrl }, 413, html413, 4, 'split'],
    ['no redirect, a gateway\'s 200 page', { redirected: false, url: writeUrl }, 200, '', 2, 'accepted'],
    ['an HTML 413 for several operations', { redirected: false, url: writeUrl }, 413, html413, 2, 'split'],
    ['an empty 413 for several operations', { redirected: false, url: writeUrl }, 413, '', 10_000, 'split'],
    ['the backend\'s 413 for several operations', { redirected: false, url: writeUrl }, 413, json413, 2, 'split'],
    ['the backend\'s 413 for one operation', { redirected: false, url: writeUrl }, 413, json413, 1, 'refused'],
    ['an HTML 413 for one operation', { redirected: false, url: writeUrl }, 413, html413, 1, 'retry'],
    ['the backend\'s 400 for several operations', { redirected: false, url: writeUrl }, 400, '{"ok":false,"error":"bad row"}', 3, 'split'],
    ['an HTML 400 for several operations', { redirected: false, url: writeUrl }, 400, '<html>Bad Request</html>', 3, 'retry'],
  ])('%s is %s', (_name, response, status, body, ops, verdict) => {
    const answer = classifyWriteAnswer(status, body, { ops, unreached: answeredElsewhere(response, writeUrl) });
    expect(answer.verdict).toBe(verdict);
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
    expect(classifyWriteAnswer(400, text).verdict).toBe('refused');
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
