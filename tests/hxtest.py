"""Helpers for the end-to-end tests: run programs of the win64 build under wine64, run hxhost and
read its events, and serve fixture sites.

The tests run from CTest, which sets HX_SOURCE_DIR and HX_BINARY_DIR (the win64 build tree).
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from fixture_server import FixtureServer  # noqa: F401  (re-exported for the tests)

SOURCE_DIR = Path(os.environ.get("HX_SOURCE_DIR", Path(__file__).resolve().parent.parent))
BINARY_DIR = Path(os.environ.get("HX_BINARY_DIR", SOURCE_DIR / "build" / "win64"))
WINE_RUN = SOURCE_DIR / "cmake" / "wine-run"
PREFIX = BINARY_DIR / "wineprefix"


def winpath(path):
    """The Windows name of a Linux path inside wine (drive Z: is the root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def unixpath(windows_path):
    """The Linux name of a Z: path that a program under wine printed."""
    p = windows_path.replace("\\", "/")
    if p[:2].upper() == "Z:":
        return Path(p[2:])
    raise ValueError(f"not on drive Z: {windows_path}")


def prefix_path(windows_path):
    """The Linux name of a path on drive C: of the test prefix."""
    p = windows_path.replace("\\", "/")
    if p[:2].upper() != "C:":
        return unixpath(windows_path)
    return PREFIX / "drive_c" / p[3:]


def build_file(name):
    """The first file of that name in the win64 build tree (a plug-in or a program)."""
    for p in sorted(BINARY_DIR.rglob(name)):
        if "CMakeFiles" not in p.parts:
            return p
    raise FileNotFoundError(f"{name} not built in {BINARY_DIR}")


def wine(args, env=None, timeout=180, input=None):
    """Runs a Windows program (first argument: its Linux path) under wine64; returns CompletedProcess."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([str(WINE_RUN), "--prefix", str(PREFIX), *map(str, args)],
                          env=full_env, timeout=timeout, capture_output=True,
                          stdin=subprocess.DEVNULL if input is None else None, input=input)


class Events(list):
    """hxhost's events in order, with small look-up helpers."""

    def of(self, kind):
        return [e for e in self if e["event"] == kind]

    def kinds(self):
        return [e["event"] for e in self]

    def one(self, kind):
        found = self.of(kind)
        assert len(found) == 1, f"expected one {kind!r} event, got {len(found)}: {self.kinds()}"
        return found[0]


def hxhost(*args, env=None, timeout=180):
    """Runs hxhost with the arguments and returns (Events, CompletedProcess)."""
    proc = wine([build_file("hxhost.exe"), *args], env=env, timeout=timeout)
    events = Events()
    for line in proc.stdout.decode("utf-8", "replace").splitlines():
        line = line.strip()
        if line.startswith("{"):
            events.append(json.loads(line))
    return events, proc


def describe(case, plugin, caption, *args, env=None):
    """Runs hxhost describe with a descriptor plug-in under a unittest case, which checks that it
    ran cleanly, registered the caption and ended every look-up; returns the events of each
    look-up, from its "lookup" event to its "end" event."""
    events, proc = hxhost("describe", plugin, *args, env=env)
    case.assertEqual(proc.returncode, 0, proc.stderr.decode(errors="replace"))
    case.assertNotIn("error", events.kinds(), events)
    case.assertEqual(events.one("register")["caption"], caption)
    lookups = []
    for e in events:
        if e["event"] == "lookup":
            lookups.append(Events())
        if lookups:
            lookups[-1].append(e)
    for lookup in lookups:
        case.assertEqual(lookup.kinds()[-1], "end", lookup)
    return lookups


def scratch_dir():
    """A fresh folder for a test's files, removed at exit."""
    return tempfile.TemporaryDirectory(prefix="hx-e2e-")


class SiteCase(unittest.TestCase):
    """Look-ups of a descriptor plug-in against its fixture site, served for the test class.

    Pages name the site's own address, so the site folder is copied and the running server's
    address written into the copies' pages in place of {{SITE}}. A subclass names SITE_DIR, PLUGIN
    (its file name), CAPTION (what it registers) and site_env(url), the settings that point the
    plug-in at the site."""
    SITE_DIR = None
    PLUGIN = None
    CAPTION = None

    @classmethod
    def site_env(cls, url):
        return {}

    @classmethod
    def setUpClass(cls):
        cls._scratch = scratch_dir()
        cls.site = Path(cls._scratch.name) / "site"
        shutil.copytree(cls.SITE_DIR, cls.site)
        cls.server = FixtureServer(cls.site).start()
        cls.url = cls.server.url
        for page in cls.site.rglob("*.html"):
            page.write_bytes(page.read_bytes().replace(b"{{SITE}}", cls.url.encode()))
        cls.plugin = winpath(build_file(cls.PLUGIN))
        cls.env = cls.site_env(cls.url)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls._scratch.cleanup()

    def setUp(self):
        self.server.clear_log()

    def describe(self, *args):
        """Runs hxhost describe (see describe above); returns the events of each look-up."""
        return describe(self, self.plugin, self.CAPTION, *args, env=self.env)
