"""cinetra look-ups that find nothing, are cancelled or meet a failing site: they end with the
message or silently, without a crash, and leave later look-ups working."""
import cinetra_site


class Failures(cinetra_site.CinetraCase):
    def test_pages_without_a_usable_title_say_not_found(self):
        # A results page with only picture links, a page that is neither results nor title page,
        # and a title page that names no title address.
        lookups = self.describe("A", "--title", "nothing", "--then", "B", "--title", "neither",
                                "--then", "C", "--title", "nameless")
        for lookup in lookups:
            message = lookup.one("message")
            self.assertEqual((message["text"], message["caption"]), ("Sorry, movie not found!", "cinetra"))
            self.assertNotIn("choose", lookup.kinds())
            self.assertNotIn("description", lookup.kinds())
        self.assertEqual([p for p, _, _ in self.requests()], ["/com/find"] * 3)

    def test_cancelled_dialog_makes_no_request(self):
        (lookup,) = self.describe("Heat (1995)", "--cancel")
        self.assertEqual(lookup.kinds(), ["lookup", "dialog", "end"])
        self.assertEqual(lookup.one("end")["name_after"], "Heat (1995)")
        self.assertEqual(self.requests(), [])

    def test_failed_requests_end_the_lookup_silently(self):
        trouble = ["--title", "trouble", "--choose"]
        lookups = self.describe(
            "Plain", "--title", "heat one", "--choose-cancel",
            "--then", "Missing", "--title", "missing",                 # search answers 404
            "--then", "Dropped", "--title", "dropped",                 # search connection dropped
            "--then", "T0", *trouble, "0",                             # title page connection dropped
            "--then", "T1", *trouble, "1",                             # sixteen redirects
            "--then", "T3", *trouble, "3",                             # credits page answers 404
            "--then", "T4", *trouble, "4",                             # title page holds only line breaks
            "--then", "T2", *trouble, "2")                             # fifteen redirects are followed
        plain, missing, dropped, t0, t1, t3, t4, t2 = lookups
        for lookup in (missing, dropped):
            self.assert_ended_without_callback(lookup)
            self.assertNotIn("choose", lookup.kinds())
        for lookup in (t0, t1, t3, t4):
            self.assertIn("choose", lookup.kinds())
            self.assert_ended_without_callback(lookup)
        self.assertEqual(t2.one("description")["name"], "A Small Title (2005)")

        requests = self.requests()
        paths = [p for p, _, _ in requests]
        # Failed searches leave the referer of the last successful one.
        self.assertEqual([r for _, q, r in requests if q == "q=trouble"][0], self.url + "com/find?q=heat+one")
        self.assertEqual(paths.count("/com/title/tt0000004/"), 16)
        self.assertEqual(paths.count("/com/title/tt0000005/"), 16)
        self.assertNotIn("/com/title/tt0000007/plotsummary", paths)
        self.assertNotIn("/com/title/tt0000009/fullcredits", paths)

    def test_missing_title_or_poster(self):
        untitled, poster = self.describe("Original Name", "--title", "trouble", "--choose", "6",
                                         "--then", "P", "--title", "trouble", "--choose", "5")
        d = untitled.one("description")
        # No title on the page: the item keeps its name; the rest is written.
        self.assertEqual((d["name"], d["keywords"], d["source"], d["changed"]),
                         ("Original Name", "2008", self.url + "com/title/tt0000008/", 1))
        self.assertTrue(d["description"].startswith(" - Rating: 6.1 - Genres: \r\n"))
        self.assertEqual(untitled.one("end")["name_after"], "Original Name")
        # A poster that cannot be downloaded: the description arrives, the picture does not.
        self.assertEqual(poster.one("description")["name"], "Poster Missing")
        self.assertNotIn("picture", poster.kinds())
        self.assertIn("/images/missing.png", [p for p, _, _ in self.requests()])


if __name__ == "__main__":
    cinetra_site.main()
