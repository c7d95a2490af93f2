"""The plug-in contract, the handler frame and the shared look-up functions, end to end: hxhost
loads the probe plug-in (built for these tests only) through LoadLibrary under wine64 and drives it
against a fixture site."""
import unittest
from pathlib import Path

import hxtest

SITE = Path(__file__).with_name("site")
USER_AGENT = ("Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.16 "
              "(KHTML, like Gecko) Chrome/10.0.648.204 Safari/534.16")


class ProbePlugin(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = hxtest.FixtureServer(SITE).start()
        cls.plugin = hxtest.winpath(hxtest.build_file("hxprobe.hxp"))
        cls.env = {"HX_PROBE_SITEADDRESSPREFIX": cls.server.url}

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.server.clear_log()

    def describe(self, *args):
        events, proc = hxtest.hxhost("describe", self.plugin, *args, env=self.env)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode(errors="replace"))
        self.assertNotIn("error", events.kinds())
        return events

    def test_info_record(self):
        events, proc = hxtest.hxhost("info", self.plugin, env=self.env)
        self.assertEqual(proc.returncode, 0)
        info = events.one("info")
        self.assertEqual(info["kind"], 2)
        self.assertEqual(info["info_flag"], 1)
        self.assertEqual(info["extra_version"], "0.4.5.0")
        self.assertTrue(info["icon"])
        self.assertEqual((events.one("icon")["width"], events.one("icon")["height"]), (32, 32))
        self.assertTrue(events.one("info_again")["new_record"])

    def test_full_lookup_with_choice_and_picture(self):
        with hxtest.scratch_dir() as pictures:
            events = self.describe("Alien (1979)", "--choose", "0", "--picture-dir", hxtest.winpath(pictures))
            self.assertTrue(events.one("registered")["passed_through"])
            dialog = events.one("dialog")
            self.assertEqual((dialog["caption"], dialog["prompt"], dialog["text"]),
                             ("Search description", "Enter title (only letters, digits and spaces): ", "Alien"))
            choose = events.one("choose")
            self.assertEqual([(i["caption"], i["key"], i["info"], i["data"]) for i in choose["items"]],
                             [("Alien (1979)", "title/alien", None, 0), ("Aliens (1986)", "title/aliens", None, 0)])
            d = events.one("description")
            self.assertEqual(d["name"], "Alien")
            self.assertEqual(d["description"], "In space no one can hear you scream.")
            self.assertEqual(d["keywords"], "alien")
            self.assertEqual(d["source"], self.server.url + "title/alien")
            self.assertEqual(d["changed"], 1)
            picture = events.one("picture")
            self.assertTrue(picture["exists"])
            self.assertTrue(picture["file"].lower().endswith("\\alien.png"))
            self.assertEqual(hxtest.unixpath(picture["copy"]).read_bytes(), (SITE / "pictures/alien.png").read_bytes())
            self.assertTrue(events.one("end")["pictures_deleted"])
            self.assertEqual(events.kinds().index("description") < events.kinds().index("picture"), True)

        paths = [r["path"] for r in self.server.requests]
        self.assertEqual(paths, ["/search", "/title/alien", "/pictures/alien.png"])
        self.assertEqual(self.server.requests[0]["query"], "q=Alien")
        for r in self.server.requests:
            self.assertEqual(r["user_agent"], USER_AGENT)
            self.assertIsNone(r["referer"])

    def test_picture_query_is_cut_from_the_file_name(self):
        events = self.describe("Alien", "--choose", "1")
        self.assertTrue(events.one("picture")["file"].lower().endswith("\\aliens.png"))
        self.assertEqual(self.server.requests[-1]["query"], "size=big")

    def test_single_result_still_goes_to_the_chooser(self):
        events = self.describe("Solo", "--choose", "0")
        self.assertEqual(events.one("choose")["count"], 1)
        self.assertEqual(events.one("description")["name"], "Solo")
        self.assertEqual(events.of("picture"), [])

    def test_cancelled_dialog_makes_no_request_and_no_callback(self):
        events = self.describe("Alien", "--cancel")
        self.assertEqual(events.kinds()[-3:], ["lookup", "dialog", "end"])
        self.assertEqual(self.server.requests, [])

    def test_cancelled_choice_makes_no_further_request(self):
        events = self.describe("Alien", "--choose-cancel")
        self.assertEqual(events.of("description"), [])
        self.assertEqual([r["path"] for r in self.server.requests], ["/search"])

    def test_typed_title_is_encoded_in_ansi_with_plus_for_blanks(self):
        events = self.describe("Anything", "--title", "Tom & Jerry", "--choose", "0")
        self.assertEqual(self.server.requests[0]["query"], "q=Tom+%26+Jerry")
        self.assertEqual(events.one("description")["name"], "Tom & Jerry")

    def test_empty_result_shows_a_message_and_no_chooser(self):
        events = self.describe("Nothing")
        self.assertEqual(events.of("choose"), [])
        self.assertEqual(len(events.of("message")), 1)

    def test_failed_request_ends_quietly(self):
        events = self.describe("Broken")
        self.assertEqual(events.kinds()[-1], "end")
        self.assertEqual(events.of("choose") + events.of("description"), [])

    def test_device_name_from_the_page_never_names_the_picture_file(self):
        events = self.describe("Hostile", "--choose", "0")
        picture = events.one("picture")
        name = picture["file"].rsplit("\\", 1)[1]
        self.assertNotEqual(name.split(".")[0].upper(), "CON")
        self.assertTrue(name.lower().endswith(".png"))
        self.assertTrue(picture["exists"])

    def test_state_between_lookups_of_one_loaded_library(self):
        events = self.describe("Alien", "--choose-cancel", "--then", "Solo", "--choose", "0")
        self.assertEqual([e["count"] for e in events.of("choose")], [2, 1])
        self.assertEqual(events.one("description")["name"], "Solo")


if __name__ == "__main__":
    unittest.main()
