#!/usr/bin/env python3
"""Cold start to first paint and resident memory at idle: the host against Debian's Chromium in an
app window on the same pages. Run inside xvfb-run.

    startup.py TEST_HOST DIST_DIR [RUNS]
"""
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = open(os.path.join(HERE, "startup.js")).read()


def tree_rss_kib(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    total, todo = 0, [pid]
    while todo:
        p = todo.pop()
        todo.extend(children.get(p, []))
        try:
            with open("/proc/%d/status" % p) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(argv, env, marker, idle=3.0, timeout=60):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    painted = None
    lines = []

    def read():
        nonlocal painted
        for line in proc.stdout:
            lines.append(line)
            if painted is None and marker in line:
                painted = time.monotonic() - start
    threading.Thread(target=read, daemon=True).start()
    end = start + timeout
    while painted is None and time.monotonic() < end and proc.poll() is None:
        time.sleep(0.01)
    if painted is None:
        proc.kill()
        raise RuntimeError("no paint from %s:\n%s" % (argv[0], "".join(lines[-20:])))
    time.sleep(idle)
    rss = tree_rss_kib(proc.pid)
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
    return painted, rss


def main():
    test_host, dist = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = tempfile.mkdtemp(prefix="norvane-bench-")
    driver = os.path.join(work, "startup.js")
    with open(driver, "w") as f:
        f.write(SCRIPT)

    # Chromium gets the same build over loopback, with the same paint script inline.
    site = os.path.join(work, "site")
    shutil.copytree(dist, site)
    index = os.path.join(site, "index.html")
    with open(index) as f:
        page = f.read()
    with open(index, "w") as f:
        f.write(page.replace("<head>", "<head><script>" + SCRIPT + "</script>", 1))
    handler = lambda *a: http.server.SimpleHTTPRequestHandler(*a, directory=site)
    http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]

    results = {"host": [], "chromium": []}
    for i in range(runs):
        home = tempfile.mkdtemp(prefix="home-", dir=work)
        env = dict(os.environ, HOME=home)
        results["host"].append(measure([test_host, driver], env, "BENCH painted"))
        profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
        results["chromium"].append(measure(
            ["chromium", "--app=" + url, "--user-data-dir=" + profile, "--no-sandbox", "--disable-gpu",
             "--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-sync",
             "--enable-logging=stderr", "--v=0", "--window-size=1280,820"], env, "BENCH painted"))
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)

    print("cold start to first paint and resident memory at idle (median of %d runs, whole process tree)" % runs)
    for name, rows in results.items():
        paint = statistics.median(r[0] for r in rows)
        rss = statistics.median(r[1] for r in rows)
        print("  %-9s first paint %6.0f ms   RSS at idle %7.1f MiB" % (name, paint * 1000, rss / 1024))


if __name__ == "__main__":
    main()
