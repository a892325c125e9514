// Runs the unit tests; then again, one at a time, the test files whose worker never started.
// On a very busy machine a worker's start can outlast the pool's own limit: the pool then reports an
// error for its files although none of their tests ran, and a run whose every test passed would fail.
// Any other error, or a test failed in any round, still fails the suite.
import { startVitest } from 'vitest/node';

const POOL_START = /^\[vitest-pool\]: (Failed to start \w+ worker|Timeout starting \w+ runner)/;

async function runFiles(filters, options) {
  const vitest = await startVitest('test', filters, { watch: false, passWithNoTests: true, ...options });
  if (!vitest) return { passed: false, notStarted: [] };
  const wanted = (await vitest.globTestSpecifications(filters)).map((spec) => spec.moduleId);
  const files = vitest.state.getFiles();
  const ran = new Set(files.map((file) => file.filepath));
  const errors = vitest.state.getUnhandledErrors();
  const others = errors.filter((error) => !POOL_START.test(String(error?.message ?? error)));
  const failed = vitest.state.getFailedFilepaths().length + vitest.state.getCountOfFailedTests();
  await vitest.close();
  const notStarted = [...new Set(wanted)].filter((file) => !ran.has(file));
  // Files missing without a pool start error to explain them are no pass either.
  const explained = notStarted.length === 0 || errors.length > others.length;
  return { passed: others.length === 0 && failed === 0 && explained, notStarted };
}

let round = await runFiles(process.argv.slice(2), {});
// Again while each round starts at least one more file; a round that starts none ends it.
while (round.passed && round.notStarted.length > 0) {
  const left = round.notStarted;
  console.log(`\nunit tests: ${left.length} test file(s) whose worker did not start, run again one at a time:`);
  for (const file of left) console.log(`  ${file}`);
  round = await runFiles(left, { maxWorkers: 1 });
  if (round.notStarted.length >= left.length) round.passed = false;
}
process.exitCode = round.passed && round.notStarted.length === 0 ? 0 : 1;
