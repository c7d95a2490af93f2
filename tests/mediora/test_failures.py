"""mediora look-ups that meet a failing site or are cancelled: each ends at the failure without a
message, leaving in the item exactly what was written before it, and later look-ups still work."""
import mediora_site
from mediora_site import LIST, SEARCH, UNTOUCHED


class Failures(mediora_site.MedioraCase):
    def test_failed_search_list_or_film_page_ends_without_callback(self):
        lookups = self.describe("A", "--title", "searchfail", "--then", "B", "--title", "searchmoved",
                                "--then", "C", "--title", "listfail", "--then", "D", "--title", "listmoved",
                                "--then", "N", "--title", "negative",                # a match count below zero
                                "--then", "E", "--title", "Heat", "--choose", "3",    # film page answers 404
                                "--then", "F", "--title", "Heat", "--choose", "9")    # film page redirects
        for lookup in lookups:
            self.assertEqual([k for k in lookup.kinds() if k in ("message", "description", "picture")], [], lookup)
            self.assertEqual(lookup.one("end")["item"], UNTOUCHED)
        self.assertEqual([("choose" in lookup.kinds()) for lookup in lookups], [False] * 5 + [True] * 2)
        # Redirects are not followed.
        self.assertEqual(self.paths(), [
            SEARCH + "searchfail", SEARCH + "searchmoved", SEARCH + "listfail", LIST + "listfail/0/2",
            SEARCH + "listmoved", LIST + "listmoved/0/2", SEARCH + "negative",
            SEARCH + "Heat", LIST + "Heat/0/12", "/movie/gone", SEARCH + "Heat", LIST + "Heat/0/12", "/movie/moved"])

    def test_failed_later_page_leaves_source_changed_and_name(self):
        lookups = self.describe("A", "--title", "Heat", "--choose", "4",     # cast-and-crew page answers 404
                                "--then", "B", "--title", "Heat", "--choose", "5",   # review page redirects
                                "--then", "C", "--title", "Heat", "--choose", "6")   # second cast-and-crew fails
        for lookup, slug in zip(lookups, ["nocast", "noreview", "nocrew"]):
            self.assertEqual([k for k in lookup.kinds() if k in ("message", "description", "picture")], [], lookup)
            self.assertEqual(lookup.one("end")["item"], {"name": "Quiet Harbour", "description": None, "keywords": None,
                                                         "source": self.film(slug), "changed": 1})
        films = [p for p in self.paths() if p.startswith("/movie/")]
        self.assertEqual(films, ["/movie/nocast", "/movie/nocast/cast_crew",
                                 "/movie/noreview", "/movie/noreview/cast_crew", "/movie/noreview/review",
                                 "/movie/nocrew", "/movie/nocrew/cast_crew", "/movie/nocrew/review",
                                 "/movie/nocrew/cast_crew"])

    def test_cover_that_redirects_ends_after_the_description(self):
        (lookup,) = self.describe("M", "--title", "Heat", "--choose", "7")
        self.assertEqual(lookup.one("description")["name"], "Moved Cover")
        self.assertNotIn("picture", lookup.kinds())
        self.assertEqual(lookup.one("end")["item"]["source"], self.film("movedcover"))
        self.assertEqual(self.paths()[-2:], ["/movie/movedcover/cast_crew", "/images/moved-cover.png"])

    def test_cancelled_dialog_or_choice_makes_no_further_request(self):
        dialog, choice, after = self.describe("Heat (1995)", "--cancel",
                                              "--then", "Heat (1995)", "--choose-cancel",
                                              "--then", "Harbour", "--title", "one", "--choose", "0")
        self.assertEqual(dialog.kinds(), ["lookup", "dialog", "end"])
        self.assertEqual(choice.one("chosen")["index"], -1)
        for lookup in (dialog, choice):
            self.assertEqual(lookup.one("end")["item"], UNTOUCHED)
        self.assertEqual(after.one("description")["name"], "Quiet Harbour")
        self.assertEqual(self.paths()[:3], [SEARCH + "Heat", LIST + "Heat/0/12", SEARCH + "one"])


if __name__ == "__main__":
    mediora_site.main()
