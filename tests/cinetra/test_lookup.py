"""A cinetra look-up end to end: hxhost loads cinetra.hxp under wine64, searches the fixture site,
lists the matches, reads the chosen title's pages and hands over description and picture."""
import hashlib
import itertools
import json

import cinetra_site
import hxtest
from cinetra_site import USER_AGENT

# What the heat title page and its credits and plot pages give.
HEAT_DESCRIPTION = ("170 min - Rating: 8.2 - Genres: Action, Crime, Drama\r\n"
                    "\r\n"
                    "Hunters and their prey: a <a href=\"/name/nm0000001/\">detective</a> & a thief"
                    " \u2013 each the best at what he does.\r\n"
                    "\r\n"
                    "Director: Michael Mann\r\n"
                    "Writer: Michael Mann\r\n"
                    "Stars: Al Pacino, Robert De Niro, Val Kilmer\r\n"
                    "\r\n"
                    "Plot: \r\n"
                    "Lt. Vincent Hanna hunts Neil McCauley's crew across Los Angeles.\nWritten by a viewer\r\n"
                    "\r\n"
                    "A second \"summary\" of the same story.\r\n"
                    "\r\n"
                    "Cast: \r\n"
                    "     Al Pacino  ...  Lt. Vincent Hanna\r\n"
                    "     Robert De Niro  ...  Neil McCauley\r\n"
                    "     Val Kilmer  ...  Chris Shiherlis & friend\r\n")


def link_blocks(size):
    """Blocks of navigation links, about size characters, as the site's pages are full of."""
    blocks, length = [], 0
    for i in itertools.count():
        if length >= size:
            return "".join(blocks)
        blocks.append(f'<div class="nav"><a href="/chart/top?ref_=nv_{i}">Top Rated</a> | '
                      f'<a href="/search/title?genres=drama&amp;ref_={i}">Drama</a> | '
                      f'<a href="/news/ni{i}/"><img src="/images/n.png" alt="News" /></a></div>\n')
        length += len(blocks[-1])


class Lookup(cinetra_site.CinetraCase):
    def test_info_record(self):
        events, proc = hxtest.hxhost("info", self.plugin, env=self.env)
        self.assertEqual(proc.returncode, 0)
        info = events.one("info")
        self.assertEqual((info["name"], info["kind"], info["description"], info["author"], info["version"],
                          info["release_date"], info["info_flag"], info["extra_version"]),
                         ("cinetra plugin", 2, "Get movie description from cinetra", "Vellmoor", "1.0.0.0",
                          "2011-10-09", 1, "0.4.5.0"))
        self.assertTrue(info["icon"])

    def test_full_title_with_picture(self):
        with hxtest.scratch_dir() as pictures:
            (lookup,) = self.describe("Heat (1995)", "--title", "heat", "--choose", "0",
                                      "--picture-dir", hxtest.winpath(pictures))
            copy = hxtest.unixpath(lookup.one("picture")["copy"]).read_bytes()
        site = self.url + "com/"
        self.assertEqual(lookup.one("dialog")["text"], "Heat")
        # Deduplicated (picture links, repeated links) and decoded, in page order.
        self.assertEqual([(i["caption"], i["key"]) for i in lookup.one("choose")["items"]], [
            ("Heat 1995", site + "title/tt0113277/"),
            ("Heat & Dust 1983", site + "title/tt0084021/"),
            ("Heat W\u00e9ve & Am\u00e9lie ", site + "title/tt0126051/"),
            ("Red Heat 1988", site + "title/tt0095963/"),
        ])
        d = lookup.one("description")
        self.assertEqual(d["description"], HEAT_DESCRIPTION)
        self.assertEqual((d["name"], d["keywords"], d["source"], d["changed"]),
                         ("Heat (1995)", "heat, 1995", site + "title/tt0113277/", 1))

        picture = lookup.one("picture")
        self.assertTrue(picture["file"].endswith("\\heat.png"), picture)
        expected = (self.site / "images" / "heat.png").read_bytes()
        self.assertEqual((picture["exists"], picture["size"]), (True, len(expected)))
        self.assertEqual(hashlib.sha256(copy).hexdigest(), hashlib.sha256(expected).hexdigest())
        self.assertEqual(lookup.kinds().index("description") + 1, lookup.kinds().index("picture"))
        self.assertTrue(lookup.one("end")["pictures_deleted"])

        search = site + "find?q=heat"
        self.assertEqual(self.requests(), [
            ("/com/find", "q=heat", None),
            ("/com/title/tt0113277/", "", search),
            ("/com/title/tt0113277/fullcredits", "", search),
            ("/com/title/tt0113277/plotsummary", "", search),
            ("/images/heat.png", "size=214x317", None),
        ])
        self.assertEqual({r["user_agent"] for r in self.server.requests}, {USER_AGENT})

    def test_second_search_sends_the_first_as_referer(self):
        first, second = self.describe("Heat", "--title", "heat", "--choose-cancel",
                                      "--then", "Plain", "--title", "heat one", "--choose", "0")
        self.assertEqual(first.one("chosen")["index"], -1)
        self.assertNotIn("description", first.kinds())
        # A single match still goes to the chooser.
        self.assertEqual([(i["caption"], i["key"]) for i in second.one("choose")["items"]],
                         [("A Plain Title 2001", self.url + "com/title/tt0000002/")])
        self.assertEqual(second.one("description")["name"], "A Small Title (2005)")
        self.assertNotIn("picture", second.kinds())  # the title has no poster
        referer = self.url + "com/find?q=heat"
        self.assertEqual(self.requests(), [
            ("/com/find", "q=heat", None),
            ("/com/find", "q=heat+one", referer),
            ("/com/title/tt0000002/", "", referer + "+one"),
            ("/com/title/tt0000002/fullcredits", "", referer + "+one"),
            ("/com/title/tt0000002/plotsummary", "", referer + "+one"),
        ])

    def test_title_page_sent_directly_and_other_charsets(self):
        direct, latin = self.describe("Heat", "--title", "heat direct", "--choose", "0",
                                      "--then", "Cafe", "--title", "cafe", "--choose-cancel")
        self.assertEqual([(i["caption"], i["key"]) for i in direct.one("choose")["items"]],
                         [("Heat & More (1995)", self.url + "com/title/tt0113277/")])
        self.assertEqual(direct.one("description")["name"], "Heat (1995)")
        # A page sent as ISO-8859-1 is read byte by byte.
        self.assertEqual([i["caption"] for i in latin.one("choose")["items"]], ["Caf\u00e9 Noir 1999"])
        self.assertEqual([p for p, _, _ in self.requests()][-1], "/com/find")

    def test_title_page_of_real_size_keeps_the_runtime(self):
        # The heat title page grown to 650 KB, most of the links after the runtime, under its own
        # address; a search answers with the page itself, which names that address.
        heat = (self.site / "title" / "heat" / "index.html").read_text(encoding="utf-8")
        heat = heat.replace("tt0113277", "tt0000011")
        body, end = heat.index("<body>") + len("<body>"), heat.rindex("</body>")
        page = heat[:body] + link_blocks(160_000) + heat[body:end] + link_blocks(490_000) + heat[end:]
        self.assertGreater(len(page), 650_000)
        (self.site / "title" / "large.html").write_text(page, encoding="utf-8")
        routes_file = self.site / "routes.json"
        routes = json.loads(routes_file.read_text(encoding="utf-8"))
        routes.update({"/com/find?q=large": {"file": "title/large.html"},
                       "/com/title/tt0000011/": {"file": "title/large.html"},
                       "/com/title/tt0000011/fullcredits": {"file": "title/heat/fullcredits.html"},
                       "/com/title/tt0000011/plotsummary": {"file": "title/heat/plotsummary.html"}})
        routes_file.write_text(json.dumps(routes), encoding="utf-8")

        (lookup,) = self.describe("Heat", "--title", "large", "--choose", "0")
        key = self.url + "com/title/tt0000011/"
        self.assertEqual([(i["caption"], i["key"]) for i in lookup.one("choose")["items"]], [("Heat (1995)", key)])
        d = lookup.one("description")
        self.assertEqual(d["description"], HEAT_DESCRIPTION)
        self.assertEqual((d["name"], d["source"]), ("Heat (1995)", key))


if __name__ == "__main__":
    cinetra_site.main()
