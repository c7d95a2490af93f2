"""The moviqa fixture service and hxhost runs against it.

The service's answers are synthetic XML files under site/, served by tests/fixture_server.py on
127.0.0.1 at the addresses the plug-in asks for (site/routes.json). Answers name the service's own
address for their pictures, so each test class copies the site and writes the running server's
address in place of {{SITE}}; a second server stands for another host ({{OTHER}})."""
import shutil
import unittest
from pathlib import Path

import hxtest

SITE = Path(__file__).with_name("site")
# The key the routes are made for; the tests hand it to the plug-in through the environment.
KEY = "5e0f3c2a9b8d7e6f1a2b3c4d5e6f7a8b"
SEARCH = f"/2.1/Movie.search/en/xml/{KEY}/"
DETAILS = f"/2.1/Movie.getInfo/en/xml/{KEY}/"
USER_AGENT = ("Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.16 "
              "(KHTML, like Gecko) Chrome/10.0.648.204 Safari/534.16")
NOT_FOUND = "Sorry, movie not found!"


class MoviqaCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._scratch = hxtest.scratch_dir()
        cls.site = Path(cls._scratch.name) / "site"
        shutil.copytree(SITE, cls.site)
        cls.server = hxtest.FixtureServer(cls.site).start()
        cls.other = hxtest.FixtureServer(cls.site).start()
        cls.url = cls.server.url
        for page in list(cls.site.rglob("*.xml")) + [cls.site / "routes.json"]:
            page.write_bytes(page.read_bytes().replace(b"{{SITE}}", cls.url.encode())
                             .replace(b"{{OTHER}}", cls.other.url.encode()))
        cls.plugin = hxtest.winpath(hxtest.build_file("moviqa.hxp"))
        cls.service = cls.url.rstrip("/")
        cls.env = {"HX_MOVIQA_DATABASESERVICEADDRESS": cls.service, "HX_MOVIQA_APIKEY": KEY}

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.other.stop()
        cls._scratch.cleanup()

    def setUp(self):
        self.server.clear_log()
        self.other.clear_log()

    def describe(self, *args):
        """Runs hxhost describe; returns the events of each look-up, which never show the key."""
        lookups = hxtest.describe(self, self.plugin, "Search description on moviqa", *args, env=self.env)
        self.assertNotIn(KEY, str(lookups))
        return lookups

    def requests(self, server=None):
        """(path with query, referer) of each request the service received, in order."""
        return [(r["path"] + ("?" + r["query"] if r["query"] else ""), r["referer"])
                for r in (server or self.server).requests]

    def search_url(self, query):
        return self.service + SEARCH + query

    def assert_unchanged(self, lookup):
        """No callback reached Hoardex and the item's five fields are as they were."""
        self.assertEqual([k for k in lookup.kinds() if k in ("description", "picture")], [], lookup)
        self.assertEqual(lookup.one("end")["item"], {"name": None, "description": None, "keywords": None,
                                                     "source": None, "changed": 0})


def main():
    unittest.main(verbosity=2)
