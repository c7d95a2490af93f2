"""Helpers for the end-to-end tests: run programs of the win64 build under wine64, run hxhost and
read its events, and serve fixture sites.

The tests run from CTest, which sets HX_SOURCE_DIR, HX_BINARY_DIR (the win64 build tree), the
paths of the programs and plug-ins (HX_BUILT_<NAME>) and a temporary folder of the test's own (TMP,
the Windows programs' temporary folder too).
"""
import json
import os
import shutil
import signal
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


def own_temp():
    """The test's own temporary folder (TMP, which CTest sets through cmake/own-temp); the programs
    that the test runs under wine have it as their temporary folder too."""
    return Path(os.environ["TMP"])


def build_file(name):
    """A program or plug-in of the win64 build by its file name ("boxspill.hxp"), at the path CTest
    passes in HX_BUILT_<NAME> (e.g. HX_BUILT_BOXSPILL)."""
    variable = "HX_BUILT_" + Path(name).stem.upper()
    passed = os.environ.get(variable)
    if not passed:
        raise FileNotFoundError(f"{name}: {variable} is not set (tests/CMakeLists.txt passes it to the tests)")
    path = Path(passed)
    if path.name != name:
        raise FileNotFoundError(f"{name}: {variable} names another file, {path}")
    if not path.is_file():
        raise FileNotFoundError(f"{name} is not built: {path}")
    return path


def wine(args, env=None, timeout=180, input=None, cwd=None):
    """Runs a Windows program (first argument: its Linux path) under wine64; returns CompletedProcess."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    with subprocess.Popen([str(WINE_RUN), "--prefix", str(PREFIX), *map(str, args)], env=full_env, cwd=cwd,
                          stdin=subprocess.DEVNULL if input is None else subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True) as proc:
        try:
            out, err = proc.communicate(input, timeout=timeout)
        except subprocess.TimeoutExpired:
            # The program and any window it shows would live on in the shared prefix and meet the
            # tests that follow: the whole group goes.
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise
    return subprocess.CompletedProcess(proc.args, proc.returncode, out, err)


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


def hxhost(*args, env=None, timeout=180, cwd=None):
    """Runs hxhost with the arguments (in the folder cwd) and returns (Events, CompletedProcess)."""
    proc = wine([build_file("hxhost.exe"), *args], env=env, timeout=timeout, cwd=cwd)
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
