// Where a picker round spends its time in Chromium: one round under the DevTools timeline, summed
// per step (the page's `performance.measure` spans) into the renderer's main-thread work by kind,
// and, from the same round's script samples, the functions that cost each step the most.
import type { CDPSession, Page } from 'playwright-core';

type TraceEvent = {
  name: string;
  cat: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  id?: string;
  id2?: { local?: string };
  args?: { name?: string; data?: ProfileData };
};

type CallFrame = { functionName?: string; url?: string; lineNumber: number; columnNumber: number };
type SampledNode = { id: number; parent?: number; callFrame: CallFrame };
type ProfileData = { startTime?: number; cpuProfile?: { nodes?: SampledNode[]; samples?: number[] }; timeDeltas?: number[] };

const CATEGORIES = [
  'toplevel',
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'v8',
  'v8.execute',
  'blink.user_timing',
  'disabled-by-default-v8.cpu_profiler',
];
const SHOWN = 8;

const KINDS: [RegExp, string][] = [
  [/GC|GCEvent/, 'garbage collection'],
  [/^(FunctionCall|EvaluateScript|V8\.|v8\.|TimerFire|EventDispatch|FireAnimationFrame|RunMicrotasks|XHR)/, 'script'],
  [/^(UpdateLayoutTree|RecalculateStyles|ScheduleStyleRecalculation|ParseAuthorStyleSheet)/, 'style'],
  [/^(Layout|UpdateLayerTree|IntersectionObserverController)/, 'layout'],
  [/^(PrePaint|Paint|PaintImage|Layerize|UpdateLayer|CompositeLayers|Commit|Decode)/, 'paint'],
  [/^HitTest/, 'hit test'],
];

const kindOf = (name: string) => KINDS.find(([pattern]) => pattern.test(name))?.[1] ?? 'other';
const ms = (micros: number) => `${(micros / 1000).toFixed(1)} ms`;

async function collectTrace(cdp: CDPSession, body: () => Promise<unknown>): Promise<TraceEvent[]> {
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...(value as TraceEvent[])));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: CATEGORIES }, transferMode: 'ReportEvents' });
  try {
    await body();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
  }
  return events;
}

/** Self time of every main-thread event: its duration less that of the events inside it. */
function selfTimes(events: TraceEvent[]): { name: string; ts: number; self: number }[] {
  const spans = events
    .filter((event) => event.ph === 'X' && event.dur !== undefined)
    .map((event) => ({ name: event.name, ts: event.ts, end: event.ts + (event.dur ?? 0), self: event.dur ?? 0 }))
    .sort((a, b) => a.ts - b.ts || b.end - a.end);
  const open: typeof spans = [];
  for (const span of spans) {
    while (open.length > 0 && open[open.length - 1].end <= span.ts) open.pop();
    const parent = open[open.length - 1];
    if (parent) parent.self -= span.end - span.ts;
    open.push(span);
  }
  return spans;
}

/** The steps the page marked, each as its time span in trace microseconds. */
function steps(events: TraceEvent[]): { name: string; start: number; end: number }[] {
  const begun = new Map<string, number>();
  const found: { name: string; start: number; end: number }[] = [];
  for (const event of events.filter((each) => each.cat === 'blink.user_timing' && each.name.startsWith('picker '))) {
    const key = `${event.name}/${event.id ?? event.id2?.local ?? ''}`;
    if (event.ph === 'b') begun.set(key, event.ts);
    else if (event.ph === 'e' && begun.has(key)) found.push({ name: event.name, start: begun.get(key)!, end: event.ts });
  }
  return found.sort((a, b) => a.start - b.start);
}

/** Prints the main thread's work per step; answers the renderer's main thread, or null without steps. */
function printTimeline(events: TraceEvent[]): { pid: number; tid: number } | null {
  const marked = steps(events);
  const owner = events.find((event) => event.cat === 'blink.user_timing' && event.name.startsWith('picker '));
  const main = events.find((event) => event.ph === 'M' && event.name === 'thread_name' && event.args?.name === 'CrRendererMain' && event.pid === owner?.pid);
  if (!owner || !main) {
    console.log('  profile: no marked steps on the renderer main thread');
    return null;
  }
  const spans = selfTimes(events.filter((event) => event.pid === main.pid && event.tid === main.tid));
  for (const step of marked) {
    const byKind = new Map<string, number>();
    const byName = new Map<string, number>();
    for (const span of spans) {
      if (span.ts < step.start || span.ts >= step.end || span.self <= 0) continue;
      byKind.set(kindOf(span.name), (byKind.get(kindOf(span.name)) ?? 0) + span.self);
      byName.set(span.name, (byName.get(span.name) ?? 0) + span.self);
    }
    const busy = [...byKind.values()].reduce((sum, value) => sum + value, 0);
    const kinds = [...byKind].sort((a, b) => b[1] - a[1]).map(([kind, time]) => `${kind} ${ms(time)}`);
    const names = [...byName].sort((a, b) => b[1] - a[1]).slice(0, SHOWN).map(([name, time]) => `${name} ${ms(time)}`);
    console.log(`  ${step.name}: ${ms(step.end - step.start)}, main thread busy ${ms(busy)}: ${kinds.join(', ')}`);
    console.log(`    top events: ${names.join(', ')}`);
  }
  return { pid: main.pid, tid: main.tid };
}

type Step = { name: string; start: number; end: number };
const frameLabel = (node: SampledNode | undefined) => {
  if (!node) return '(root)';
  const frame = node.callFrame;
  // Frames of the engine itself carry no script address.
  const file = frame.url?.split('/').pop() ?? '';
  const name = frame.functionName || '(anonymous)';
  return file === '' ? name : `${name} ${file}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`;
};

/**
 * Per step, the functions that ran longest themselves, each with the caller it mostly ran for, from
 * the samples the trace holds for the renderer, timed on the trace's own clock as the steps are.
 */
function printSamples(events: TraceEvent[], steps: Step[], main: { pid: number; tid: number }): void {
  // The page's workers are sampled too, each as a profile of its own id.
  const profiles = events.filter((event) => event.pid === main.pid && event.name === 'Profile');
  const id = (profiles.find((event) => event.tid === main.tid) ?? profiles[0])?.id;
  const nodes = new Map<number, SampledNode>();
  const samples: { id: number; ts: number }[] = [];
  let ts = 0;
  for (const event of events.filter((each) => each.pid === main.pid && each.id === id && (each.name === 'Profile' || each.name === 'ProfileChunk'))) {
    const data = event.args?.data;
    if (data?.startTime !== undefined) ts = data.startTime;
    for (const node of data?.cpuProfile?.nodes ?? []) nodes.set(node.id, node);
    (data?.cpuProfile?.samples ?? []).forEach((sampled, index) => {
      ts += data?.timeDeltas?.[index] ?? 0;
      samples.push({ id: sampled, ts });
    });
  }
  if (samples.length === 0) {
    console.log('  profile: the trace holds no samples');
    return;
  }
  for (const step of steps) {
    const self = new Map<string, number>();
    const callers = new Map<string, Map<string, number>>();
    samples.forEach((sample, index) => {
      if (sample.ts < step.start || sample.ts >= step.end) return;
      const node = nodes.get(sample.id);
      const label = frameLabel(node);
      if (label === '(idle)' || label === '(program)' || label === '(root)') return;
      const time = (samples[index + 1]?.ts ?? sample.ts) - sample.ts;
      self.set(label, (self.get(label) ?? 0) + time);
      const caller = frameLabel(node?.parent === undefined ? undefined : nodes.get(node.parent));
      const counts = callers.get(label) ?? new Map<string, number>();
      counts.set(caller, (counts.get(caller) ?? 0) + time);
      callers.set(label, counts);
    });
    const scripted = [...self.values()].reduce((sum, value) => sum + value, 0);
    console.log(`  ${step.name}: scripts and garbage collection ${ms(scripted)}`);
    for (const [label, time] of [...self].sort((a, b) => b[1] - a[1]).slice(0, SHOWN)) {
      const caller = [...(callers.get(label) ?? new Map<string, number>())].sort((a, b) => b[1] - a[1])[0]?.[0] ?? '';
      console.log(`    ${ms(time)}  ${label}  <- ${caller}`);
    }
  }
}

/** One round traced, with the scripts sampled; the page marks its steps as "picker …" measures. */
export async function profileRounds(page: Page, round: () => Promise<unknown>): Promise<void> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const events = await collectTrace(cdp, round);
    console.log('where the time goes (Chromium, one traced round):');
    const main = printTimeline(events);
    if (main === null) return;
    console.log('where the scripts spend it (same round, sampled):');
    printSamples(events, steps(events), main);
  } finally {
    await cdp.detach();
  }
}
