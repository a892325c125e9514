// Benchmark step for how long the page takes from a write answer's arrival to the durable record of
// what it settled: an import goes up, and the page's fetch and the root's write-in-flight mark are
// watched from outside the upload path, so the same step measures any version of it.
import type { LocalDatabase } from '../data/database-registry';
import { WRITE_PATH } from '../data/session/backend-api';
import { WRITE_IN_FLIGHT_ATTRIBUTE } from '../data/sync/write-in-flight';

type Probe = { answers: { at: number; chars: number }[]; unmarked: number[] };

let probe: Probe | null = null;

function installProbe(): Probe {
  if (probe) return probe;
  const installed: Probe = { answers: [], unmarked: [] };
  const fetched = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const response = await fetched(input, init);
    if (String(input instanceof Request ? input.url : input).endsWith(WRITE_PATH)) installed.answers.push({ at: performance.now(), chars: String(init?.body ?? '').length });
    return response;
  };
  new MutationObserver(() => {
    if (!document.documentElement.hasAttribute(WRITE_IN_FLIGHT_ATTRIBUTE)) installed.unmarked.push(performance.now());
  }).observe(document.documentElement, { attributes: true, attributeFilter: [WRITE_IN_FLIGHT_ATTRIBUTE] });
  probe = installed;
  return installed;
}

/** Writes `rows` contacts in one transaction, waits until they are all up, and gives each write answer's time to its record. */
export async function benchUploadRecord(database: LocalDatabase, rows: number): Promise<{ chars: number; recordMs: number }[]> {
  const watched = installProbe();
  watched.answers.length = 0;
  watched.unmarked.length = 0;
  const at = new Date().toISOString();
  const values = Array.from({ length: rows }, (_, i) => [crypto.randomUUID(), `Имя ${i}`, 'Импортова', `c${i}@import.test`, `+7 900 ${String(i).padStart(7, '0')}`, at, at]);
  await database.writeTransaction((tx) =>
    tx.executeBatch('INSERT INTO "Contact" (id, firstName, lastName, email, phone, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?)', values),
  );
  const deadline = performance.now() + 600_000;
  for (;;) {
    const { n } = await database.get<{ n: number }>('SELECT count(*) AS n FROM ps_crud');
    if (n === 0 && !document.documentElement.hasAttribute(WRITE_IN_FLIGHT_ATTRIBUTE)) break;
    if (performance.now() > deadline) throw new Error(`${n} entries still queued after 10 minutes`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return watched.answers.map((answer) => ({
    chars: answer.chars,
    recordMs: (watched.unmarked.find((time) => time >= answer.at) ?? Number.NaN) - answer.at,
  }));
}
