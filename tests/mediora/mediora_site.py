"""The mediora fixture site and hxhost runs against it.

Film pages and result lists name the site's own address: hxtest.SiteCase serves a copy with the
running server's address in its place. The plug-in is pointed at the site by
HX_MEDIORA_GUIDESITEADDRESS (no trailing slash)."""
import unittest
from pathlib import Path

import hxtest

SITE = Path(__file__).with_name("site")
USER_AGENT = ("Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.16 "
              "(KHTML, like Gecko) Chrome/10.0.648.204 Safari/534.16")
TOO_MANY = "Sorry, there are too many possible matches, please adjust your search and retry."
NO_MOVIES = "Sorry, no movies found."
NOT_FOUND = "Sorry, movie not found!"
SEARCH = "/search/movies/"
LIST = "/search/ajax_more_results/movies/"
# What each look-up leaves in the item when it wrote nothing.
UNTOUCHED = {"name": None, "description": None, "keywords": None, "source": None, "changed": 0}


class MedioraCase(hxtest.SiteCase):
    SITE_DIR = SITE
    PLUGIN = "mediora.hxp"
    CAPTION = "Search description on mediora"

    @classmethod
    def site_env(cls, url):
        return {"HX_MEDIORA_GUIDESITEADDRESS": url.rstrip("/")}

    def paths(self):
        """The path of each request the site received, in order."""
        return [r["path"] for r in self.server.requests]

    def film(self, slug):
        return self.url + "movie/" + slug

    def assert_message(self, lookup, text):
        message = lookup.one("message")
        self.assertEqual((message["text"], message["caption"]), (text, "mediora"))
        self.assertEqual([k for k in lookup.kinds() if k in ("choose", "description", "picture")], [], lookup)
        self.assertEqual(lookup.one("end")["item"], UNTOUCHED)


def main():
    unittest.main(verbosity=2)
