"""moviqa look-ups that find nothing, are cancelled or meet a failing service: they end with the
message or silently, the item keeps what it had, a picture that does not arrive whole is neither
handed over nor left behind, and the key goes to no other host."""
from pathlib import PureWindowsPath

import hxtest
import moviqa_service
from moviqa_service import DETAILS, NOT_FOUND, SEARCH


class Failures(moviqa_service.MoviqaCase):
    def test_searches_that_find_nothing(self):
        lookups = self.describe("A", "--title", "nothing",                   # "movies" holds only text
                                "--then", "B", "--title", "missing",         # 404
                                "--then", "C", "--title", "broken",          # 500 with a search answer
                                "--then", "D", "--title", "dropped",         # connection dropped
                                "--then", "E", "--title", "heat", "--choose-cancel",
                                "--then", "F", "--title", "strayangle",      # a whole answer, then "<"
                                "--then", "G", "--title", "unclosed")        # 5 000 bytes without ">"
        for lookup in lookups[:4]:
            message = lookup.one("message")
            self.assertEqual((message["text"], message["caption"]), (NOT_FOUND, "moviqa"))
            self.assertNotIn("choose", lookup.kinds())
            self.assert_unchanged(lookup)
        # An answer the XML library cannot read ends the look-up without a word.
        for lookup in lookups[5:]:
            self.assertEqual(lookup.kinds(), ["lookup", "dialog", "end"])
            self.assert_unchanged(lookup)
        # Every search sets the referer of the next, failed or not.
        queries = ["nothing", "missing", "broken", "dropped", "heat", "strayangle", "unclosed"]
        self.assertEqual(self.requests(), list(zip([SEARCH + q for q in queries],
                                                   [None] + [self.search_url(q) for q in queries[:-1]])))

    def test_cancelled_dialog_makes_no_request(self):
        (lookup,) = self.describe("Alien (1979)", "--cancel")
        self.assertEqual(lookup.kinds(), ["lookup", "dialog", "end"])
        self.assert_unchanged(lookup)
        self.assertEqual(self.requests(), [])

    def test_trouble_after_the_choice(self):
        trouble = ["--title", "trouble", "--choose"]
        names = ["Failed", "Other", "Filmless", "P404", "PMoved", "PDropped", "PCut", "NoUrl", "EmptyUrl",
                 "Redirected", "Elsewhere", "OddId"]
        args = [names[0], *trouble, "0"]
        for n, name in enumerate(names[1:], 1):
            args += ["--then", name, *trouble, str(n)]
        lookups = dict(zip(names, self.describe(*args)))

        # A failed detail request, another top element, no film: nothing reaches the item.
        for name in ("Failed", "Other", "Filmless"):
            self.assertIn("choose", lookups[name].kinds())
            self.assert_unchanged(lookups[name])

        # Pictures that do not arrive whole, and images without an address: the description
        # stays, no picture is handed over.
        for name in ("P404", "PMoved", "PDropped", "PCut", "NoUrl", "EmptyUrl"):
            lookup = lookups[name]
            self.assertEqual(lookup.one("description")["changed"], 1, name)
            self.assertNotIn("picture", lookup.kinds(), name)
            self.assertEqual(lookup.kinds()[-1], "end")

        # The redirected details arrive with their picture; its folder is the temporary folder
        # (this test's own), where no failed picture is left.
        picture = lookups["Redirected"].one("picture")
        self.assertTrue(picture["exists"])
        temp = hxtest.unixpath(str(PureWindowsPath(picture["file"]).parent))
        self.assertEqual(temp, hxtest.own_temp())
        failed = ["p404.png", "moved.png", "dropped.png", "cut.png"]
        self.assertEqual([name for name in failed if (temp / name).exists()], [])
        self.assertEqual(lookups["Elsewhere"].one("description")["name"], "Details moved elsewhere (2010)")
        self.assertEqual(lookups["OddId"].one("description")["name"], "Odd id (2010)")

        search = self.search_url("trouble")
        detail_requests = [r for r in self.requests() if r[0].startswith(DETAILS)]
        self.assertEqual(detail_requests, [(DETAILS + i, search) for i in
                                           ["900", "901", "902", "903", "904", "905", "906", "907", "908",
                                            "909", "909?hop=1", "910", "..%2Fx%3Fy"]])
        # Pictures are asked for without referer, redirects not followed, the first image only.
        self.assertEqual([r for r in self.requests() if r[0].startswith("/images/")], [
            ("/images/p404.png", None), ("/images/moved.png", None), ("/images/dropped.png", None),
            ("/images/cut.png", None), ("/images/poster.png", None)])
        # The other host gets the redirected request without the referer that holds the key.
        self.assertEqual(self.requests(self.other), [("/moved/910", None)])


if __name__ == "__main__":
    moviqa_service.main()
