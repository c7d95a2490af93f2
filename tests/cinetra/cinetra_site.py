"""The cinetra fixture site and hxhost runs against it.

The site's pages name the site's own address (the search marker, a title page's address, the
poster), so each test class copies the site folder and writes the running server's address into
the copies in place of {{SITE}}."""
import shutil
import unittest
from pathlib import Path

import hxtest

SITE = Path(__file__).with_name("site")
USER_AGENT = ("Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.16 "
              "(KHTML, like Gecko) Chrome/10.0.648.204 Safari/534.16")


class CinetraCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._scratch = hxtest.scratch_dir()
        cls.site = Path(cls._scratch.name) / "site"
        shutil.copytree(SITE, cls.site)
        cls.server = hxtest.FixtureServer(cls.site).start()
        cls.url = cls.server.url
        for page in cls.site.rglob("*.html"):
            page.write_bytes(page.read_bytes().replace(b"{{SITE}}", cls.url.encode()))
        cls.plugin = hxtest.winpath(hxtest.build_file("cinetra.hxp"))
        cls.env = {"HX_CINETRA_SITEADDRESSPREFIX": cls.url}

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls._scratch.cleanup()

    def setUp(self):
        self.server.clear_log()

    def describe(self, *args):
        """Runs hxhost describe; returns the events of each look-up."""
        return hxtest.describe(self, self.plugin, "Search description on cinetra", *args, env=self.env)

    def requests(self):
        """(path, query, referer) of each request the site received, in order."""
        return [(r["path"], r["query"], r["referer"]) for r in self.server.requests]

    def assert_ended_without_callback(self, lookup):
        self.assertEqual([k for k in lookup.kinds() if k in ("description", "picture", "message")], [], lookup)
        self.assertEqual(lookup.one("end")["changed"], 0)


def main():
    unittest.main(verbosity=2)
