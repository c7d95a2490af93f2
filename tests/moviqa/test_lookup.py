"""A moviqa look-up end to end: hxhost loads moviqa.hxp under wine64, searches the fixture
service, lists the matches, reads the chosen film's details and hands over description and
picture."""
import hashlib

import hxtest
import moviqa_service
from moviqa_service import DETAILS, SEARCH, USER_AGENT


class Lookup(moviqa_service.MoviqaCase):
    def test_info_record(self):
        events, proc = hxtest.hxhost("info", self.plugin, env=self.env)
        self.assertEqual(proc.returncode, 0)
        info = events.one("info")
        expected = {"name": "moviqa plugin", "kind": 2, "description": "Get movie description from moviqa",
                    "icon": True, "author": "Vellmoor", "website": "http://moviqa.invalid/", "version": "1.0.0.0",
                    "release_date": "2011-10-18", "info_flag": 1, "extra_version": "0.4.5.0"}
        self.assertEqual({k: info[k] for k in expected}, expected)

    def test_full_film_with_picture(self):
        with hxtest.scratch_dir() as pictures:
            (lookup,) = self.describe("Alien 3 (1992)", "--title", "alien 3", "--choose", "0",
                                      "--picture-dir", hxtest.winpath(pictures))
            copy = hxtest.unixpath(lookup.one("picture")["copy"]).read_bytes()
        self.assertEqual(lookup.one("dialog")["text"], "Alien 3")
        self.assertEqual([(i["caption"], i["key"]) for i in lookup.one("choose")["items"]],
                         [("Alien (1979)", "348"), ("Alien ()", "349"), ("Alien Resurrection (1997)", "-1")])
        d = lookup.one("description")
        self.assertEqual(d["description"],
                         "117 min - Rating: 8.2 - Genres: Horror, Science Fiction\r\n"
                         "\r\n"
                         "During its return to the earth, the commercial spaceship <i>Nostromo</i> intercepts a"
                         " distress signal.\r\n\"In space no one can hear you scream.\"\r\n"
                         "\r\n"
                         "Trailer: http://trailers.example/alien\r\n"
                         "\r\n"
                         "Director: Ridley Scott\r\n"
                         "Screenplay: Dan O'Bannon, Walter Hill\r\n"
                         "\r\n"
                         "Cast: \r\n"
                         "     Sigourney Weaver  ...  Ellen Ripley\r\n"
                         "     John Hurt  ...  Kane & \"the first\"\r\n")
        self.assertEqual((d["name"], d["keywords"], d["source"], d["changed"]),
                         ("Alien (1979)", "alien, 1979", "http://db.example/movie/348?from=search&lang=en", 1))

        picture = lookup.one("picture")
        self.assertTrue(picture["file"].endswith("\\alien-poster.png"), picture)
        expected = (self.site / "images" / "alien-poster.png").read_bytes()
        self.assertEqual((picture["exists"], picture["size"]), (True, len(expected)))
        self.assertEqual(hashlib.sha256(copy).hexdigest(), hashlib.sha256(expected).hexdigest())
        self.assertEqual(lookup.kinds().index("description") + 1, lookup.kinds().index("picture"))
        self.assertTrue(lookup.one("end")["pictures_deleted"])

        search = self.search_url("alien+3")
        self.assertEqual(self.requests(), [
            (SEARCH + "alien+3", None),
            (DETAILS + "348", search),
            ("/images/alien-poster.png?size=w342", None),
        ])
        self.assertEqual({r["user_agent"] for r in self.server.requests}, {USER_AGENT})

    def test_sparse_film_and_match_without_id(self):
        sparse, no_id = self.describe("Alien", "--title", "alien 3", "--choose", "1",
                                      "--then", "Alien", "--title", "alien 3", "--choose", "2")
        d = sparse.one("description")
        self.assertEqual(d["description"], " min - Rating:  - Genres: \r\n\r\n\r\n\r\nTrailer: \r\n\r\n"
                                           "Director: \r\nScreenplay: \r\n\r\nCast: \r\n")
        self.assertEqual((d["name"], d["keywords"], d["source"], d["changed"]), ("Alien", "alien", "", 1))
        self.assertNotIn("picture", sparse.kinds())
        self.assertEqual(no_id.one("description")["name"], "Alien Resurrection (1997)")
        search = self.search_url("alien+3")
        # The second search carries the first one's address: it survives between look-ups.
        self.assertEqual(self.requests(), [
            (SEARCH + "alien+3", None),
            (DETAILS + "349", search),
            (SEARCH + "alien+3", search),
            (DETAILS + "-1", search),
        ])

    def test_letters_beyond_ascii_arrive_intact(self):
        (lookup,) = self.describe("Amelie", "--title", "amelie", "--choose", "0")
        self.assertEqual([i["caption"] for i in lookup.one("choose")["items"]],
                         ["Le Fabuleux Destin d'Am\u00e9lie Poulain (2001)", "Am\u00e9lie \u2013 \u6771\u4eac (2002)"])
        d = lookup.one("description")
        self.assertEqual(d["description"],
                         "122 min - Rating: 7.9 - Genres: Com\u00e9die, Romance \u2764\r\n"
                         "\r\n"
                         "Am\u00e9lie, une jeune serveuse \u00e0 Montmartre \u2014 \u6771\u4eac & Zo\u00eb.\r\n"
                         "\r\n"
                         "Trailer: \r\n"
                         "\r\n"
                         "Director: Jean-Pierre Jeunet\r\n"
                         "Screenplay: Guillaume Laurant\r\n"
                         "\r\n"
                         "Cast: \r\n"
                         "     Audrey Tautou  ...  Am\u00e9lie Poulain\r\n"
                         "     Mathieu Kassovitz  ...  Nino Quincampoix \u00e9\u00e8\r\n")
        self.assertEqual((d["name"], d["keywords"], d["source"]),
                         ("Le Fabuleux Destin d'Am\u00e9lie Poulain (2001)",
                          "fabuleux, destin, am\u00e9lie, poulain, 2001", "http://db.example/movie/194-am\u00e9lie"))

    def test_single_match_and_cancelled_choice(self):
        (lookup,) = self.describe("Heat", "--title", "heat", "--choose-cancel")
        self.assertEqual([(i["caption"], i["key"], i["info"], i["data"]) for i in lookup.one("choose")["items"]],
                         [("Heat (1995)", "949", None, 0)])
        self.assertEqual(lookup.one("chosen")["index"], -1)
        self.assert_unchanged(lookup)
        self.assertEqual(self.requests(), [(SEARCH + "heat", None)])


if __name__ == "__main__":
    moviqa_service.main()
