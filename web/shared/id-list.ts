// Stored id lists (a task's assigneeIds). Written as a sorted JSON array;
// read also from the older brace form "{a,\"b\"}" and from a single bare id.

function idText(element: unknown): string {
  if (typeof element === 'string') return element.trim();
  if (typeof element === 'number' || typeof element === 'bigint' || typeof element === 'boolean') {
    return String(element);
  }
  return '';
}

function stripOneQuote(piece: string): string {
  let text = piece;
  if (text.startsWith('"')) text = text.slice(1);
  if (text.endsWith('"')) text = text.slice(0, -1);
  return text;
}

export function parseIdList(stored: unknown): string[] {
  if (stored === null || stored === undefined) return [];
  const text = String(stored).trim();
  if (text === '' || text === '{}' || text === '[]') return [];
  if (text.startsWith('[')) {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return [];
    }
    if (!Array.isArray(parsed)) return [];
    return parsed.map(idText).filter((id) => id !== '');
  }
  if (text.startsWith('{')) {
    return text
      .slice(1, -1)
      .split(',')
      .map((piece) => stripOneQuote(piece.trim()))
      .filter((id) => id !== '');
  }
  return [text];
}

/** JSON array text of the ids: empty entries and duplicates removed, sorted by UTF-16 code units. */
export function serializeIdList(ids: readonly string[]): string {
  const unique = [...new Set(ids.filter((id) => id !== ''))];
  unique.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return JSON.stringify(unique);
}

/** Membership in a stored list; never a substring test. */
export function idListHas(stored: unknown, id: string | null | undefined): boolean {
  return !!id && parseIdList(stored).includes(id);
}
