#!/usr/bin/env python3
"""The vault through the real window (run inside xvfb-run): a first start stores the session, the
file appears in the application's data folder, a second start reads the same bytes back.

    vault_window_test.py BUILD_HOST_DIR DRIVER_SCRIPT HOST_PROBE
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tests/window"))
import window_test  # noqa: E402  (the host's window test helpers)

HOST_DIR = DRIVER = PROBE = None
PASSWORD = "window-test-vault-pass"


def start(home):
    return window_test.Running([os.path.join(HOST_DIR, "tests/window/norvane-test-host"), DRIVER], home)


def run_once(home):
    host = start(home)
    try:
        assert host.wait_for(lambda l: "TEST vault-done" in l, timeout=120), "driver did not finish:\n" + "\n".join(host.lines)
        status = host.close(host.window())
        return host.reports(), status
    finally:
        host.stop()


class TestVaultWindow(unittest.TestCase):
    def test_session_survives_a_restart(self):
        home = tempfile.mkdtemp(prefix="norvane-vault-window-")
        first, status = run_once(home)
        self.assertEqual(status, 0)
        path = first["vault-path"]
        self.assertEqual(path, os.path.join(home, ".local/share/ru.norvane.crm/window-test-vault.hold"))
        self.assertEqual(first["initialize"], "resolved:null")
        self.assertEqual(first["load_client"], "rejected:error loading client data; no data present")
        self.assertEqual(first["create_client"], "resolved:null")
        self.assertEqual(first["get-before"], "resolved:null")
        self.assertEqual(first["save_store_record"], "resolved:null")
        self.assertEqual(first["save"], "resolved:null")
        with open(path, "rb") as f:
            self.assertEqual(f.read(7), b"PARTI\x03\x00")

        second, status = run_once(home)
        self.assertEqual(status, 0)
        self.assertEqual(second["initialize"], "resolved:null")
        self.assertEqual(second["load_client"], "resolved:null")
        self.assertEqual(second["get_store_record"], "resolved:" + str(first["expected"]).replace(" ", ""))

        # The probe reads the same file with the same password.
        out = subprocess.run([PROBE, "vault", "read", path, PASSWORD], capture_output=True, text=True, check=True).stdout
        self.assertIn("  norvane.desktop.token = " + bytes(first["expected"]).hex() + "\n", out)


if __name__ == "__main__":
    HOST_DIR, DRIVER, PROBE = sys.argv[1], sys.argv[2], sys.argv[3]
    window_test.HOST_DIR = HOST_DIR
    unittest.main(argv=sys.argv[:1], verbosity=2, warnings="ignore")
