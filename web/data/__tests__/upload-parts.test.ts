import { describe, expect, it } from 'vitest';
import type { UploadOperation } from '../backend-api';
import { refusalDescription, titleOfRow } from '../refused-upload';
import { classifyWriteStatus, splitWriteParts, utf8ByteLength, writeBody } from '../upload-parts';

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

describe('refusal texts', () => {
  it.each([
    [{ table: 'User', title: 'Анна Соколова' }, 0, 'only admins', 'Участник команды «Анна Соколова»: only admins. Эти изменения не будут отправлены повторно.'],
    [{ table: 'Contact', title: null }, 4, '', 'Контакт и ещё 4: Сервер ответил 403. Эти изменения не будут отправлены повторно.'],
  ])('%o and %i more', (record, otherRecords, error, text) => {
    expect(refusalDescription({ record, otherRecords, parts: [{ status: 403, error, ops: [] }] })).toBe(text);
  });

  it('titles a contact by both names and leaves tables without a title unnamed', () => {
    expect(titleOfRow('Contact', { firstName: 'Ольга', lastName: null })).toBe('Ольга');
    expect(titleOfRow('TaskComment', { body: 'x' })).toBeNull();
    expect(titleOfRow('Task', { title: 'x'.repeat(100) })).toHaveLength(80);
  });
});
