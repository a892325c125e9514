// The main window inside the desktop host (WebKitGTK, assets from the executable's table) against
// the devstack: sign-in screen first, then the shell's frame on the dashboard. Run under xvfb-run.
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { before, describe, it } from 'node:test';
import { DEMO_OWNER } from '../lib/demo';
import { useHostWindowStack } from '../lib/host-window-stack';
import { until } from '../lib/wait';

type DomState = { signInShown: boolean; tab: string | null; navigation: boolean; overlay: string | null; theme: string };

const { agent, newHome, hostLoaded, signInOnPage } = useHostWindowStack('shell-host');
// Both tests run in one home folder: the second starts with the session the first signed in.
let home: string;
before(async () => {
  home = await newHome();
});

describe('main window in the desktop host', () => {
  it('boots to the sign-in screen from the embedded assets, signs in and shows the dashboard frame', async () => {
    const host = await hostLoaded(home);
    try {
      const dom = () => agent.send<DomState>('dom');
      const first = await until('the sign-in screen', async () => {
        const state = await dom();
        return state.signInShown && state;
      });
      assert.equal(first.overlay, null);
      assert.equal(first.theme, 'dark', 'the dark theme from the first frame');

      await agent.send('submitSignIn', DEMO_OWNER);
      const shell = await until('the shell', async () => {
        const state = await dom();
        return state.navigation && state;
      });
      assert.equal(shell.tab, 'dashboard');
      assert.equal(shell.signInShown, false);
      assert.equal(shell.overlay, null);
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });

  it('saves a CSV export in the downloads folder under a name no earlier file has', async () => {
    // The desktop's own downloads folder (a Russian desktop names it "Загрузки"), with an earlier export in it.
    const downloads = join(home, 'Загрузки');
    await mkdir(join(home, '.config'), { recursive: true });
    await writeFile(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Загрузки"\n');
    await mkdir(downloads, { recursive: true });
    await writeFile(join(downloads, 'tasks.csv'), 'моя таблица');

    const host = await hostLoaded(home);
    try {
      await signInOnPage();
      await until('the tasks tab', async () => agent.send<boolean>('click', { selector: 'nav button[data-tab="tasks"]' }));
      const exportButton = { selector: 'button[title="Экспорт в CSV"]' };
      const saved = async (count: number) =>
        until(`${count} files in the downloads folder`, async () => {
          const names = (await readdir(downloads)).filter((name) => !name.startsWith('.'));
          return names.length === count && names.sort();
        });

      await until('the export button', async () => agent.send<boolean>('click', exportButton));
      await saved(2);
      await agent.send('click', exportButton);
      assert.deepEqual(await saved(3), ['tasks (1).csv', 'tasks (2).csv', 'tasks.csv']);

      assert.equal(await readFile(join(downloads, 'tasks.csv'), 'utf8'), 'моя таблица', 'the earlier file is kept');
      const exported = await until('the export written out', async () => {
        const text = await readFile(join(downloads, 'tasks (2).csv'), 'utf8');
        return text.length > 0 && text;
      });
      const [header, ...rows] = exported.split('\n');
      assert.equal(header, '\ufeffНазвание,Статус,Приоритет,Дедлайн');
      assert.ok(rows.length > 0, 'the demo tasks are in the file');
      assert.equal(await readFile(join(downloads, 'tasks (1).csv'), 'utf8'), exported);
      assert.match(host.output(), /download saved: .*tasks \(2\)\.csv/);
      // The window's own notice names the file as it was saved, not as the page offered it.
      assert.ok(host.output().includes(`download notice: Файл «tasks (2).csv» сохранён в папку «${downloads}»`), host.output());
      assert.deepEqual(agent.pageErrors, []);
    } finally {
      await host.stop();
    }
  });
});
