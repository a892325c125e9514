#!/usr/bin/env python3
"""Real-window tests of the host under an X server (run inside xvfb-run).

    window_test.py BUILD_HOST_DIR DRIVER_SCRIPT
"""
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HOST_DIR = DRIVER = None
BRIDGE_WORLD_DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bridge_world_driver.js")
TITLE = "Norvane CRM"
MARK = "OPENED https://example.com/mark-"


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Running:
    """One host process with its output collected line by line."""

    def __init__(self, argv, home):
        env = dict(os.environ, HOME=home)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env.pop(name, None)
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.marks = {}  # the host's resident memory when the page set each mark
        self.lock = threading.Lock()
        for stream in (self.proc.stdout, self.proc.stderr):
            threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            if line.startswith(MARK):
                self.marks[line[len(MARK):].strip()] = resident_kib(self.proc.pid)
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def wait_for(self, predicate, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            with self.lock:
                if any(predicate(line) for line in self.lines):
                    return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def reports(self):
        found = {}
        with self.lock:
            for line in self.lines:
                m = re.search(r"TEST (\S+) (.*)$", line)
                if m:
                    found.setdefault(m.group(1), json.loads(m.group(2)))
        return found

    def opened(self):
        with self.lock:
            return [l[len("OPENED "):] for l in self.lines if l.startswith("OPENED ") and not l.startswith(MARK)]

    def window(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            out = subprocess.run(["xdotool", "search", "--name", "^" + TITLE + "$"], capture_output=True, text=True)
            ids = out.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise AssertionError("no window titled " + TITLE)

    def close(self, window, timeout=20, through_manager=False):
        """Closes the window once, as a window manager does (through the running one when asked)."""
        if through_manager:
            subprocess.run(["wmctrl", "-i", "-c", window], check=True)
        else:
            subprocess.run([os.path.join(HOST_DIR, "tests/window/x11-window"), "close", window], check=True)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def geometry(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Width: (\d+)", info).group(1)), int(re.search(r"Height: (\d+)", info).group(1))


def size_hints(window):
    return subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], capture_output=True, text=True, check=True).stdout


class TestHostWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="norvane-window-")
        # What an earlier version left: the web view's folder open to all, with a readable file in it.
        cls.older = os.path.join(cls.home, ".local/share/ru.norvane.crm/webview/older")
        os.makedirs(cls.older)
        for folder in (os.path.dirname(os.path.dirname(cls.older)), os.path.dirname(cls.older), cls.older):
            os.chmod(folder, 0o755)
        with open(os.path.join(cls.older, "rows.sqlite3"), "w") as f:
            f.write("e-mails")
        os.chmod(os.path.join(cls.older, "rows.sqlite3"), 0o644)
        cls.first = Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), DRIVER, BRIDGE_WORLD_DRIVER], cls.home)
        try:
            assert cls.first.wait_for(lambda l: "TEST done" in l, timeout=150), "the driver did not finish:\n" + "\n".join(cls.first.lines)
            cls.win = cls.first.window()
            cls.size = geometry(cls.win)
            cls.hints = size_hints(cls.win)
            cls.status = cls.first.close(cls.win)
        finally:
            cls.first.stop()
        cls.r = cls.first.reports()

    def test_window_opens_at_its_size_with_its_minimum(self):
        self.assertEqual(self.size, (1280, 820))
        self.assertIn("program specified minimum size: 900 by 600", self.hints)
        self.assertNotIn("maximum size", self.hints)
        self.assertEqual(self.r["title"], TITLE)

    def test_page_comes_from_the_embedded_table_with_security_headers(self):
        self.assertEqual(self.r["loaded"], "norvane://localhost/index.html")
        self.assertTrue(self.r["secure"])
        for key in ("headers-start", "headers-fallback"):
            self.assertEqual(self.r[key], [200, "require-corp", "same-origin", "text/html"], key)

    def test_bridge_checks_the_invoke_key_then_the_gate(self):
        self.assertFalse(self.r["page-sees-handler"])  # only the bridge's own world reaches it
        self.assertEqual(self.r["wrong-key"], "pending")
        self.assertEqual(self.r["right-key"], 'resolved:"0.5.7"')
        self.assertIn('with a wrong invoke key', "\n".join(self.first.lines))
        self.assertEqual(self.r["missing-key"], 'rejected:missing invoke key: the request carries no "invokeKey"')
        self.assertEqual(self.r["acl"], "rejected:Command plugin:window|set_title not allowed by ACL")
        self.assertEqual(self.r["not-found"], "rejected:Command plugin:menu|new not found")
        self.assertEqual(self.r["app-dir"], 'resolved:"%s/.local/share/ru.norvane.crm"' % self.home)
        self.assertEqual(self.r["scope"], "rejected:Not allowed to open url file:///etc/passwd")

    def test_link_rules_reach_the_opener_or_leave_the_page_alone(self):
        self.assertTrue(self.r["link-blank"])
        self.assertFalse(self.r["link-alt"])
        self.assertTrue(self.r["link-ctrl-mailto"])
        self.assertFalse(self.r["link-unknown"])
        self.assertTrue(self.r["link-cancelled"])  # cancelled by the page, not by the interception
        self.assertTrue(self.r["link-mailto-subject"])
        self.assertEqual([url for url in self.first.opened() if "/from-top-" not in url],
                         ["https://example.com/blank", "mailto:someone@example.com", "mailto:plain@example.com",
                          "mailto:subject@example.com?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"])
        self.assertEqual(self.r["still-here"], "norvane://localhost/index.html")

    def test_mail_with_an_attachment_never_reaches_the_opener(self):
        for i in range(7):
            self.assertTrue(self.r["attach-%d" % i].startswith("rejected:Not allowed to open url mailto:"), i)
        self.assertFalse([url for url in self.first.opened() if "ttach" in url.lower() or "%41" in url or "file=" in url])

    def test_no_frame_runs_script_or_reaches_the_bridge(self):
        frames = self.r["frames"]
        # Not one frame ran a script, with the page's origin or any other, made before or after
        # DOMContentLoaded, in the document or in a shadow root.
        self.assertEqual(frames["ran"], {})
        self.assertFalse([l for l in self.first.lines if re.search(r"TEST attack-(early|late|shadow)", l)])
        self.assertFalse([url for url in self.first.opened() if "/from-" in url and "/from-top-" not in url])
        for phase in ("early", "late"):
            self.assertEqual(len(frames[phase]["later"]), 12, phase)
            for kind, state in frames[phase]["later"].items():
                self.assertFalse(state["connected"], (phase, kind))
        # A frame the document's watch cannot see is detached by its own document, or never gets one.
        for kind, state in frames["shadow"]["later"].items():
            self.assertTrue(not state["connected"] or state["scripts"] in (0, None), (kind, state))
        # An about:blank frame is detached before its creator can write into it.
        for phase in ("early", "late", "shadow"):
            self.assertFalse(frames[phase]["atOnce"]["blank"]["connected"], phase)

    def test_the_way_in_that_frames_tried_works_from_the_page_itself(self):
        steps = self.r["attack-top"]
        self.assertEqual(steps["directory"], 'resolved:"%s/.local/share/ru.norvane.crm"' % self.home)
        for step in ("read", "plant", "remove", "open"):
            self.assertTrue(steps[step].startswith("resolved:"), (step, steps[step]))
        self.assertIn("https://example.com/from-top-module", self.first.opened())

    def test_the_application_still_starts(self):
        self.assertEqual(self.r["app"], {"rendered": True, "signIn": True, "bootError": False})

    def test_the_top_frame_never_shows_a_blob_or_data_document(self):
        self.assertEqual(self.r["after-blob-navigation"], "norvane://localhost/index.html")
        self.assertEqual(self.r["after-data-navigation"], "norvane://localhost/index.html")
        self.assertEqual(self.r["bridge-after-navigations"], 'resolved:"0.5.7"')
        # Our own blob: address is a file the page offers: it is saved, under a cleaned name.
        downloads = os.path.join(self.home, "Downloads")
        with open(os.path.join(downloads, "download")) as f:
            self.assertEqual(f.read(), "<p>blob page</p>")
        # A suggested name that leads elsewhere is cut down to a plain file name in the folder.
        offered = [name for name in os.listdir(downloads) if name != "download"]
        self.assertEqual(len(offered), 1, offered)
        self.assertFalse(offered[0].startswith("."))
        with open(os.path.join(downloads, offered[0])) as f:
            self.assertEqual(f.read(), "offered file")
        self.assertFalse(os.path.exists(os.path.join(self.home, ".bashrc")))

    def test_wrong_key_floods_keep_memory_and_standard_error_bounded(self):
        # Holding every reply grew the host by about 30 MiB per round; what remains is the sawtooth of
        # the garbage collector that turns each message into a value, which reached 40 MiB on a busy
        # machine.
        marks = [self.first.marks["flood-%d" % i] for i in range(3)]
        growth = max(marks[1:]) - marks[0]
        print("host resident memory around the floods (KiB):", marks)
        self.assertLess(growth, 48 * 1024, "the host grew by %d KiB over 200,000 wrong-key posts" % growth)
        self.assertEqual(self.r["after-flood"], 'resolved:"0.5.7"')
        dropped = [l for l in self.first.lines if "wrong invoke key" in l]
        self.assertLess(len(dropped), 30)  # one line per 10 seconds at most, each counting the rest

    def test_closing_the_window_ends_with_status_zero(self):
        self.assertEqual(self.status, 0)

    def test_the_hosts_folders_and_files_are_the_users_alone(self):
        for top in (".local/share/ru.norvane.crm", ".cache/ru.norvane.crm"):
            root = os.path.join(self.home, top)
            self.assertTrue(os.path.isdir(os.path.join(root, "webview")), root)
            for folder, _, files in os.walk(root):
                self.assertEqual(stat.S_IMODE(os.lstat(folder).st_mode), 0o700, folder)
                for name in files:
                    path = os.path.join(folder, name)
                    if not os.path.islink(path):
                        self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode) & 0o077, 0, path)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.older, "rows.sqlite3")).st_mode), 0o600)

    def test_storage_survives_a_restart(self):
        self.assertEqual(self.r["stored-before"], [None, None])
        second = Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), DRIVER, BRIDGE_WORLD_DRIVER], self.home)
        try:
            self.assertTrue(second.wait_for(lambda l: "TEST stored-before" in l))
            self.assertEqual(second.reports()["stored-before"], ["stored", "stored"])
            self.assertEqual(second.close(second.window()), 0)
        finally:
            second.stop()


# Two exports of the same name, as a list's "Экспорт" offers them (a blob: link with a file name).
EXPORT_DRIVER = """
addEventListener("load", () => {
  const offer = () => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob(["a;b\\n"], { type: "text/csv" }));
    link.download = "deals.csv";
    document.body.append(link);
    link.click();
    link.remove();
  };
  offer();
  setTimeout(offer, 1500);
});
"""


class TestDownloadNotice(unittest.TestCase):
    def run_host(self, home):
        driver = os.path.join(home, "export-driver.js")
        with open(driver, "w") as f:
            f.write(EXPORT_DRIVER)
        return Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), driver], home)

    def test_names_the_saved_file_and_its_folder_and_opens_the_folder(self):
        home = tempfile.mkdtemp(prefix="norvane-notice-")
        downloads = os.path.join(home, "Downloads")
        host = self.run_host(home)
        try:
            second = "download notice: Файл «deals (1).csv» сохранён в папку «%s»" % downloads
            self.assertTrue(host.wait_for(lambda l: l == second), "\n".join(host.lines))
            self.assertIn("download notice: Файл «deals.csv» сохранён в папку «%s»" % downloads, host.lines)
            # The user's own files: the usual mode of the user's umask, not the host's narrow one.
            umask = os.umask(0)
            os.umask(umask)
            for name in ("deals.csv", "deals (1).csv"):
                self.assertEqual(stat.S_IMODE(os.stat(os.path.join(downloads, name)).st_mode), 0o666 & ~umask, name)
            self.assertEqual(stat.S_IMODE(os.stat(downloads).st_mode), 0o777 & ~umask)
            win = host.window()
            # The notice's button, by its mnemonic: Alt and the first letter of "Открыть папку". Under
            # load a key sent while the notice is still being shown can be lost, so it is sent again
            # until the folder opens.
            opened = lambda l: l == "OPENED file://" + downloads
            for _ in range(20):
                subprocess.run(["xdotool", "key", "--window", win, "alt+Cyrillic_o"], check=True)
                if host.wait_for(opened, timeout=3):
                    break
            self.assertTrue(host.wait_for(opened, timeout=1), "\n".join(host.lines))
            self.assertEqual(host.close(win), 0)
        finally:
            host.stop()

    def test_says_so_when_the_file_cannot_be_saved(self):
        home = tempfile.mkdtemp(prefix="norvane-notice-failed-")
        with open(os.path.join(home, "Downloads"), "w") as f:
            f.write("a file where the folder would be")
        host = self.run_host(home)
        try:
            self.assertTrue(host.wait_for(lambda l: l == "download notice: Не удалось сохранить файл «deals.csv»"), "\n".join(host.lines))
            self.assertFalse([l for l in host.lines if "сохранён в папку" in l])
            self.assertEqual(host.close(host.window()), 0)
        finally:
            host.stop()


class WindowManager:
    """A small window manager (openbox) on the tests' display while the block runs."""

    def __enter__(self):
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.time() + 30
        while time.time() < end:
            out = subprocess.run(["wmctrl", "-m"], capture_output=True, text=True)
            if out.returncode == 0 and "Openbox" in out.stdout:
                return self
            time.sleep(0.2)
        self.proc.kill()
        raise AssertionError("openbox did not start")

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)


def shot(window, path):
    """What the window shows, as (width, height, rows of RGB bytes)."""
    subprocess.run([os.path.join(HOST_DIR, "tests/window/x11-window"), "shot", window, path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    # Exactly one line feed ends each header line: the pixels may start with bytes that read as blanks.
    magic, size, depth, pixels = data.split(b"\n", 3)
    assert magic == b"P6" and depth == b"255"
    width, height = (int(n) for n in size.split())
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def changed_box(before, after):
    """The smallest rectangle (x0, y0, x1, y1) holding every pixel that differs, or None."""
    width, height, rows_before = before
    rows_after = after[2]
    box = None
    for y in range(height):
        a, b = rows_before[y], rows_after[y]
        if a == b:
            continue
        xs = [x for x in range(width) if a[x * 3:x * 3 + 3] != b[x * 3:x * 3 + 3]]
        x0, x1 = xs[0], xs[-1]
        box = (x0, y, x1, y) if box is None else (min(box[0], x0), box[1], max(box[2], x1), y)
    return box


def share_of_colour(image, box, rgb):
    rows = image[2]
    x0, y0, x1, y1 = box
    want = bytes(rgb)
    hits = sum(rows[y][x * 3:x * 3 + 3] == want for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))
    return hits / ((x1 - x0 + 1) * (y1 - y0 + 1))


# A flat page in the theme the test asks for; "e" offers an export, as a list's "Экспорт" does.
NOTICE_PAGE_DRIVER = """
(function () {
  if (window.top !== window) return;
  addEventListener("load", () => {
    const root = document.getElementById("root");
    if (root) root.style.display = "none";
    if (%(dark)s) document.documentElement.classList.add("dark");
    else document.documentElement.classList.remove("dark");
    addEventListener("keydown", (event) => {
      if (event.key !== "e") return;
      event.preventDefault();
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["a;b\\n"], { type: "text/csv" }));
      link.download = "deals.csv";
      document.body.append(link);
      link.click();
      link.remove();
    }, true);
    requestAnimationFrame(() => requestAnimationFrame(() => console.log("TEST notice-page-ready true")));
  });
})();
"""

# The page's sidebar, which the download notice keeps clear of.
PAGE_SIDEBAR_WIDTH = 240

# The page's popup colour (select popups, toasts) in each theme.
POPOVER = {"dark": (0x1e, 0x22, 0x27), "light": (0xfa, 0xf7, 0xf0)}


class TestNoticeRepaint(unittest.TestCase):
    """The notice changes only its own place while it shows and gives the page back whole when it
    hides, with the pointer still; the first close after that ends the host."""

    def check(self, theme, manager):
        home = tempfile.mkdtemp(prefix="norvane-repaint-")
        downloads = os.path.join(home, "Downloads")
        driver = os.path.join(home, "notice-page-driver.js")
        with open(driver, "w") as f:
            f.write(NOTICE_PAGE_DRIVER % {"dark": "true" if theme == "dark" else "false"})
        host = Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), driver], home)
        try:
            self.assertTrue(host.wait_for(lambda l: "TEST notice-page-ready" in l), "\n".join(host.lines))
            self.assertTrue(host.wait_for(lambda l: l == "window theme: " + theme), "\n".join(host.lines))
            win = host.window()
            # The pointer stays away from the window: nothing but the notice makes the page draw.
            subprocess.run(["xdotool", "mousemove", "1595", "995"], check=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", win], check=True)
            time.sleep(1)
            before = shot(win, os.path.join(home, "before.ppm"))
            width, height = before[0], before[1]

            # Two exports: the second notice replaces the first one, with a longer name.
            subprocess.run(["xdotool", "key", "e"], check=True)
            self.assertTrue(host.wait_for(lambda l: l.startswith("download notice: Файл «deals.csv»")), "\n".join(host.lines))
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "e"], check=True)
            self.assertTrue(host.wait_for(lambda l: l.startswith("download notice: Файл «deals (1).csv»")), "\n".join(host.lines))
            time.sleep(1)
            during = shot(win, os.path.join(home, "during.ppm"))
            box = changed_box(before, during)
            self.assertIsNotNone(box, "the notice did not show")
            x0, y0, x1, y1 = box
            # One line or two of text and its buttons, centred over the bottom edge of the page's main
            # area, clear of the sidebar (15rem) and its workspace switcher, and nothing above.
            self.assertLess(y1 - y0, 80, box)
            self.assertGreater(y0, height - 120, box)
            self.assertGreaterEqual(x0, PAGE_SIDEBAR_WIDTH, box)
            self.assertLess(abs((x0 + x1) / 2 - (width + PAGE_SIDEBAR_WIDTH) / 2), 4, box)
            self.assertGreater(share_of_colour(during, box, POPOVER[theme]), 0.5, box)

            # Hidden by its button (Alt and the first letter of "Открыть папку").
            subprocess.run(["xdotool", "key", "alt+Cyrillic_o"], check=True)
            self.assertTrue(host.wait_for(lambda l: l == "OPENED file://" + downloads), "\n".join(host.lines))
            time.sleep(1)
            after = shot(win, os.path.join(home, "after.ppm"))
            self.assertIsNone(changed_box(before, after), "the page under the notice was not drawn again")
            self.assertEqual(host.close(win, through_manager=manager), 0)
        finally:
            host.stop()

    def test_without_a_window_manager(self):
        self.check("dark", manager=False)

    def test_with_a_window_manager(self):
        with WindowManager():
            self.check("light", manager=True)


# A file field over the whole page, as the import dialogs have one; the chosen file is read back.
FILE_FIELD_DRIVER = """
(function () {
  if (window.top !== window) return;
  addEventListener("load", () => {
    const field = document.createElement("input");
    field.type = "file";
    field.style.cssText = "position:fixed;inset:0;width:100%;height:100%;opacity:0.01;z-index:2147483647";
    field.addEventListener("change", async () => {
      const file = field.files[0];
      const text = file ? await file.text().catch((error) => "unreadable: " + error) : null;
      console.log("TEST picked " + JSON.stringify(file ? [file.name, text] : null));
    });
    document.body.append(field);
    requestAnimationFrame(() => console.log("TEST file-field-ready true"));
  });
})();
"""

CHOOSER_TITLE = "Выберите файл"


class TestFileChooser(unittest.TestCase):
    def test_has_a_russian_title_and_starts_in_the_downloads_folder(self):
        home = tempfile.mkdtemp(prefix="norvane-chooser-")
        os.makedirs(os.path.join(home, "Downloads"))
        # The same name in the home folder: a chooser that starts there picks the wrong one.
        for folder, text in ((home, "from home"), (os.path.join(home, "Downloads"), "from downloads")):
            with open(os.path.join(folder, "picked.csv"), "w") as f:
                f.write(text)
        driver = os.path.join(home, "file-field-driver.js")
        with open(driver, "w") as f:
            f.write(FILE_FIELD_DRIVER)
        host = Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), driver], home)
        try:
            self.assertTrue(host.wait_for(lambda l: "TEST file-field-ready" in l), "\n".join(host.lines))
            win = host.window()
            subprocess.run(["xdotool", "windowfocus", "--sync", win], check=True)
            # A file field opens its chooser only on a real click.
            subprocess.run(["xdotool", "mousemove", "--window", win, "640", "400", "click", "1"], check=True)
            chooser = None
            end = time.time() + 30
            while chooser is None and time.time() < end:
                found = subprocess.run(["xdotool", "search", "--name", "^" + CHOOSER_TITLE + "$"], capture_output=True, text=True)
                chooser = (found.stdout.split() or [None])[0]
                time.sleep(0.2)
            self.assertIsNotNone(chooser, "no window titled " + CHOOSER_TITLE)
            # A bare name typed into the location field is taken from the folder the chooser shows.
            subprocess.run(["xdotool", "windowfocus", "--sync", chooser], check=True)
            time.sleep(1.5)
            subprocess.run(["xdotool", "key", "ctrl+l"], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "type", "picked.csv"], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "key", "Return"], check=True)
            self.assertTrue(host.wait_for(lambda l: "TEST picked" in l), "\n".join(host.lines))
            self.assertEqual(host.reports()["picked"], ["picked.csv", "from downloads"])
            self.assertEqual(host.close(win), 0)
        finally:
            host.stop()


# One select near the top left corner of a flat page in the theme the test asks for.
SELECT_DRIVER = """
(function () {
  if (window.top !== window) return;
  addEventListener("load", () => {
    const root = document.getElementById("root");
    if (root) root.style.display = "none";
    if (%(dark)s) document.documentElement.classList.add("dark");
    else document.documentElement.classList.remove("dark");
    const select = document.createElement("select");
    select.style.cssText = "position:fixed;left:20px;top:20px;width:300px;height:36px";
    for (const name of ["Новая", "В работе", "Согласование", "Выиграна"]) select.append(new Option(name, name));
    document.body.append(select);
    requestAnimationFrame(() => console.log("TEST select-ready true"));
  });
})();
"""


class TestSelectPopup(unittest.TestCase):
    def test_takes_the_page_popup_colour_in_both_themes(self):
        for theme in ("dark", "light"):
            with self.subTest(theme=theme):
                home = tempfile.mkdtemp(prefix="norvane-select-")
                driver = os.path.join(home, "select-driver.js")
                with open(driver, "w") as f:
                    f.write(SELECT_DRIVER % {"dark": "true" if theme == "dark" else "false"})
                host = Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), driver], home)
                try:
                    self.assertTrue(host.wait_for(lambda l: "TEST select-ready" in l), "\n".join(host.lines))
                    self.assertTrue(host.wait_for(lambda l: l == "window theme: " + theme), "\n".join(host.lines))
                    win = host.window()
                    subprocess.run(["xdotool", "windowfocus", "--sync", win], check=True)
                    subprocess.run(["xdotool", "mousemove", "--window", win, "100", "38", "click", "1"], check=True)
                    # The popup is a window of its own, named after the program.
                    popup = None
                    end = time.time() + 30
                    while popup is None and time.time() < end:
                        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^norvane-test-host$"],
                                               capture_output=True, text=True)
                        popup = (found.stdout.split() or [None])[0]
                        time.sleep(0.2)
                    self.assertIsNotNone(popup, "no select popup")
                    time.sleep(1)
                    image = shot(popup, os.path.join(home, "popup.ppm"))
                    whole = (0, 0, image[0] - 1, image[1] - 1)
                    self.assertGreater(share_of_colour(image, whole, POPOVER[theme]), 0.5)
                    subprocess.run(["xdotool", "key", "Escape"], check=True)
                    self.assertEqual(host.close(win), 0)
                finally:
                    host.stop()


class TestProductHost(unittest.TestCase):
    def test_arguments_are_ignored_and_closing_gives_zero(self):
        home = tempfile.mkdtemp(prefix="norvane-product-")
        host = Running([os.path.join(HOST_DIR, "norvane-crm"), "--version", "index.html", "-x"], home)
        try:
            win = host.window()
            self.assertEqual(geometry(win), (1280, 820))
            time.sleep(1)
            self.assertEqual(host.close(win), 0)
        finally:
            host.stop()

    def test_without_a_display_start_up_fails_with_101(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = tempfile.mkdtemp(prefix="norvane-nodisplay-")
        out = subprocess.run([os.path.join(HOST_DIR, "norvane-crm")], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(out.returncode, 101)
        self.assertIn("Failed to setup app: cannot open the display", out.stderr)


if __name__ == "__main__":
    HOST_DIR, DRIVER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2, warnings="ignore")
