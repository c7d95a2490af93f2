"""The cinetra fixture site and hxhost runs against it.

The site's pages name the site's own address (the search marker, a title page's address, the
poster): hxtest.SiteCase serves a copy with the running server's address in their place."""
import unittest
from pathlib import Path

import hxtest

SITE = Path(__file__).with_name("site")
USER_AGENT = ("Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.16 "
              "(KHTML, like Gecko) Chrome/10.0.648.204 Safari/534.16")


class CinetraCase(hxtest.SiteCase):
    SITE_DIR = SITE
    PLUGIN = "cinetra.hxp"
    CAPTION = "Search description on cinetra"

    @classmethod
    def site_env(cls, url):
        return {"HX_CINETRA_SITEADDRESSPREFIX": url}

    def requests(self):
        """(path, query, referer) of each request the site received, in order."""
        return [(r["path"], r["query"], r["referer"]) for r in self.server.requests]

    def assert_ended_without_callback(self, lookup):
        self.assertEqual([k for k in lookup.kinds() if k in ("description", "picture", "message")], [], lookup)
        self.assertEqual(lookup.one("end")["changed"], 0)


def main():
    unittest.main(verbosity=2)
