"""mediora look-ups end to end: hxhost loads mediora.hxp under wine64, reads the match count from
the fixture site's search page, fetches the result list, reads the chosen film's pages and hands
over the description and the cover."""
import mediora_site
import hxtest
from mediora_site import LIST, NO_MOVIES, NOT_FOUND, SEARCH, TOO_MANY, USER_AGENT

HEAT = ("170 min. - Rating: 7 - Genres: Crime, Drama,Heist Film, Urban Drama (USA, C\u00f4te d\u2019Ivoire)\r\n"
        "Director: Dana Marsh, Ren\u00e9e Ostrander\r\n"
        "\r\n"
        "AMG SYNOPSIS: A driven detective hunts a crew of thieves \u2014 \u201cone last job\u201d goes wrong."
        " -- Paul \u00c9crivain\r\n"
        "\r\n"
        "Cast:\r\n"
        "AldoPacheco ... Lt. Vincent Hanna\r\n"
        "Robin De Nardo ... Neil McCauley\r\n"
        "Zo\u00eb Kilmartin ... ChrisShiherlis ... \r\n"
        "\r\n"
        "AMG REVIEW: A long, confident crime saga \u2013 the caf\u00e9 scene stays. -- Mara Quintero\r\n"
        "\r\n"
        "PRODUCTION CREDITS:\r\n"
        "Director ... Dana Marsh\r\n"
        "Producer ... Art Linsonne\r\n"
        "Music ... Elliot Goldmann")
# The sparse film: no rating, no sub-genres, an empty synopsis, no review and no crew.
SPARSE_END = "Director: Jo Ames\r\n\r\nCast:\r\nKit Ames ... The Keeper\r\n\r\n"
SPARSE = "88 min. - Rating:  - Genres: Drama (UK)\r\n" + SPARSE_END


class Lookup(mediora_site.MedioraCase):
    def test_info_record(self):
        events, proc = hxtest.hxhost("info", self.plugin, env={"HX_MEDIORA_WEBSITE": "http://example.invalid/m"})
        self.assertEqual(proc.returncode, 0)
        info = events.one("info")
        self.assertEqual({k: v for k, v in info.items() if k != "event"}, {
            "name": "mediora plugin", "kind": 2, "description": "mediora movie detailed info import with small picture",
            "icon": False, "author": "Vellmoor", "website": "http://example.invalid/m", "version": "1.0.0.0",
            "release_date": "2011-08-10", "info_flag": 1, "extra_version": "0.4.5.0"})
        self.assertEqual(events.of("icon"), [])
        self.assertTrue(events.one("info_again")["new_record"])

    def test_full_film_with_cover(self):
        with hxtest.scratch_dir() as pictures:
            (lookup,) = self.describe("Heat (1995)", "--choose", "0", "--picture-dir", hxtest.winpath(pictures))
            copy = hxtest.unixpath(lookup.one("picture")["copy"]).read_bytes()
        self.assertEqual(lookup.one("dialog")["text"], "Heat")
        film = self.film
        self.assertEqual([(i["caption"], i["key"], i["info"], i["data"]) for i in lookup.one("choose")["items"]], [
            ("Heat (1995)", film("heat-v1"), None, 0),
            ("Quiet Harbour (2003)", film("quiet-harbour"), None, 0),
            ("Caf\u00e9 Noir (1999)", film("cafe-noir"), None, 0),
            ("Heat &amp; Dust ()", film("gone"), None, 0),            # no year in its row
            ("No Cast Page (2001)", film("nocast"), None, 0),
            ("No Review Page (2002)", film("noreview"), None, 0),
            ("No Second Cast Page (2004)", film("nocrew"), None, 0),
            ("Moved Cover (2005)", film("movedcover"), None, 0),
            ("Untitled Page (2006)", film("untitled"), None, 0),
            ("Moved Page (2007)", film("moved"), None, 0),
            (" (1983)", "", None, 0),                                  # no title cell in its row
        ])
        d = lookup.one("description")
        self.assertEqual(d["description"], HEAT)
        self.assertEqual((d["name"], d["keywords"], d["source"], d["changed"]), ("Heat", "heat", film("heat-v1"), 1))
        self.assertEqual(lookup.one("end")["item"], {"name": "Heat", "description": HEAT, "keywords": "heat",
                                                     "source": film("heat-v1"), "changed": 1})

        picture = lookup.one("picture")
        expected = (self.site / "images" / "heat-cover.png").read_bytes()
        self.assertTrue(picture["file"].endswith("\\heat-cover.png"), picture)
        self.assertEqual((picture["exists"], picture["size"], copy), (True, len(expected), expected))
        self.assertEqual(lookup.kinds().index("description") + 1, lookup.kinds().index("picture"))
        self.assertTrue(lookup.one("end")["pictures_deleted"])

        self.assertEqual([(r["path"], r["query"]) for r in self.server.requests], [
            (SEARCH + "Heat", ""), (LIST + "Heat/0/12", ""), ("/movie/heat-v1", ""),
            ("/movie/heat-v1/cast_crew", ""), ("/movie/heat-v1/review", ""), ("/movie/heat-v1/cast_crew", ""),
            ("/images/heat-cover.png", "size=200")])
        self.assertEqual({(r["user_agent"], r["referer"]) for r in self.server.requests}, {(USER_AGENT, None)})

    def test_sparse_latin1_and_untitled_films(self):
        sparse, latin, untitled = self.describe(
            "Harbour", "--title", "one", "--choose", "0",
            "--then", "Cafe", "--title", "Heat", "--choose", "2",
            "--then", "Original Name", "--title", "Heat", "--choose", "8")
        # One match still goes to the chooser; a "no-image" cover gives no picture.
        self.assertEqual(sparse.one("choose")["count"], 1)
        d = sparse.one("description")
        self.assertEqual((d["name"], d["description"], d["keywords"]), ("Quiet Harbour", SPARSE, "quiet, harbour"))
        self.assertNotIn("picture", sparse.kinds())
        # A page sent as Latin-1 keeps its characters; it has no cover at all.
        d = latin.one("description")
        self.assertEqual((d["name"], d["keywords"]), ("Caf\u00e9 Noir", "caf\u00e9, noir"))
        self.assertEqual(d["description"],
                         "95 min. - Rating:  - Genres: Com\u00e9die (France)\r\nDirector: H\u00e9l\u00e8ne Faure\r\n\r\n"
                         "AMG SYNOPSIS: Un caf\u00e9 \u00e0 Paris, o\u00f9 tout commence. -- \u00c9mile Roux\r\n\r\n"
                         "Cast:\r\nKit Ames ... The Keeper\r\n\r\n")
        self.assertNotIn("picture", latin.kinds())
        # No title heading: the item keeps its name, and its keywords come from that name.
        d = untitled.one("description")
        self.assertEqual((d["name"], d["keywords"], d["source"]), ("Original Name", "original, name", self.film("untitled")))
        self.assertEqual(d["description"], "88 min. - Rating:  - Genres: Drama (UK)\r\nDirector: Jo Ames\r\n\r\n"
                                            "AMG SYNOPSIS: Nobody knows its name. -- Someone\r\n\r\n"
                                            "Cast:\r\nKit Ames ... The Keeper\r\n\r\n")
        self.assertIsNone(untitled.one("end")["item"]["name"])
        self.assertNotIn("/img/no-image-movie.gif", self.paths())

    def test_match_counts(self):
        lookups = self.describe("A", "--title", "thirtyseven", "--choose-cancel",
                                "--then", "B", "--title", "hundred", "--choose-cancel",
                                "--then", "C", "--title", "hundredone",
                                "--then", "D", "--title", "grouped",
                                "--then", "E", "--title", "zero",
                                "--then", "F", "--title", "nophrase",
                                "--then", "G", "--title", "rowless")
        listed = lookups[:2]
        for lookup in listed:
            self.assertEqual(lookup.one("choose")["count"], 1)
            self.assertEqual(lookup.one("chosen")["index"], -1)
            self.assertEqual([k for k in lookup.kinds() if k in ("message", "description")], [])
        for lookup, text in zip(lookups[2:], [TOO_MANY, TOO_MANY, NO_MOVIES, NO_MOVIES, NOT_FOUND]):
            self.assert_message(lookup, text)
        self.assertEqual(self.paths(), [
            SEARCH + "thirtyseven", LIST + "thirtyseven/0/37", SEARCH + "hundred", LIST + "hundred/0/100",
            SEARCH + "hundredone", SEARCH + "grouped", SEARCH + "zero", SEARCH + "nophrase",
            SEARCH + "rowless", LIST + "rowless/0/2"])


if __name__ == "__main__":
    mediora_site.main()
