"""The unpacker plug-in end to end with ZIP archives made by Info-ZIP zip: folders, encrypted
entries answered in every way Hoardex can answer, a split set and Windows-style hostile names."""
import os
import random
import struct
import unittest
import zipfile
from pathlib import Path

import hxtest
import archives
from unpack_support import files_below, progress, unpack

LOAD_4 = progress(25, 50, 75, 100, 100)
EVERYTHING = {**archives.TREE, "last.txt": b"the last entry\n"}


class Zip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = hxtest.scratch_dir()
        cls.dir = Path(cls.tmp.name)
        cls.secret = archives.make_encrypted_zip(cls.dir)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def fresh(self):
        out = Path(self.dir) / f"out-{self.id().rsplit('.', 1)[-1]}-{len(os.listdir(self.dir))}"
        out.mkdir()
        return out

    def test_folders_are_made_and_every_entry_reported(self):
        out = self.fresh()
        # readme.txt, docs/, docs/guide.txt, docs/img/, docs/img/logo.bin
        steps = progress(20, 40, 60, 80, 100, 100)
        self.assertEqual(unpack(archives.make_zip(self.dir), out), steps + steps + [("result", 1)])
        self.assertEqual(files_below(out), archives.TREE)

    def test_damaged_directory_fails_the_load_with_its_code_and_names_no_volume(self):
        data = bytearray(archives.make_zip(self.dir, "damaged.zip").read_bytes())
        directory = struct.unpack_from("<I", data, data.rfind(b"PK\x05\x06") + 16)[0]
        data[directory:directory + 4] = b"XXXX"
        (self.dir / "damaged.zip").write_bytes(data)
        (self.dir / "damaged.z01").write_bytes(b"volume")
        out = self.fresh()
        self.assertEqual(unpack(self.dir / "damaged.zip", out), [("error", 28), ("result", 1)])
        self.assertEqual(files_below(out), {})

    def test_password_answers(self):
        # Entries: readme.txt, two encrypted ones, last.txt. Progress after each entry follows
        # whatever that entry asked or failed with.
        cases = [
            # The right answer stays in force: the second encrypted entry does not ask again.
            (["--password", "secret"],
             [("password", "text")] + progress(50, 75, 100, 100), EVERYTHING),
            # Three wrong answers use up the tries (4). The last one is kept as the password, so
            # the next entry tries it, asks again and gets the empty answer: a cancel (9), which
            # leaves the archive unusable and ends the unpack at the entry after it (27).
            (["--password", "a", "--password", "b", "--password", "c"],
             [("password", "text")] * 3 + [("error", 4)] + progress(50) + [("password", "empty"), ("error", 9)] +
             progress(75) + [("error", 27)], {"readme.txt"}),
            # An empty first answer is a refusal of that entry only (4).
            (["--password", ""],
             [("password", "empty"), ("error", 4)] + progress(50) + [("password", "empty"), ("error", 4)] +
             progress(75, 100, 100), {"readme.txt", "last.txt"}),
            # A cancelled dialog (nil) after a wrong answer aborts (9); the next entry ends it (27).
            (["--password", "wrong", "--cancel-password"],
             [("password", "text"), ("password", "cancel"), ("error", 9)] + progress(50) + [("error", 27)],
             {"readme.txt"}),
        ]
        wrong = {answers[i + 1] for answers, _, _ in cases for i, flag in enumerate(answers) if flag == "--password"}
        archives.check_wrong_answers(self.secret, ("docs/guide.txt", "docs/img/logo.bin"), wrong - {"secret"})
        for answers, middle, files in cases:
            with self.subTest(answers=answers):
                out = self.fresh()
                self.assertEqual(unpack(self.secret, out, *answers),
                                 LOAD_4 + progress(25) + middle + [("result", 1)])
                got = files_below(out)
                self.assertEqual(set(got), set(files))
                for name in files:
                    self.assertEqual(got[name], EVERYTHING[name])

    def test_answer_outside_the_ansi_code_page_is_converted_as_windows_converts(self):
        # The check mark has no place in code page 1252 and becomes "?", which is the password.
        ansi = archives.make_encrypted_zip(self.dir, "pass?", "ansi.zip")
        out = self.fresh()
        self.assertEqual(unpack(ansi, out, "--password", "pass\u2713"),
                         LOAD_4 + progress(25) + [("password", "text")] + progress(50, 75, 100, 100) + [("result", 1)])
        self.assertEqual(files_below(out), EVERYTHING)

    def test_split_set_is_read_across_volumes_and_its_volumes_named(self):
        split = archives.make_split_zip(self.dir)
        volumes = sorted(p.name for p in self.dir.glob("split.z[0-9]*"))
        self.assertGreaterEqual(len(volumes), 2)
        out = self.fresh()
        steps = progress(14, 28, 42, 57, 71, 85, 100, 100)
        self.assertEqual(unpack(split, out), steps + steps + [("volume", v) for v in volumes] + [("result", 1)])
        self.assertEqual(files_below(out), archives.SPLIT_TREE)

    def test_end_record_behind_a_comment_on_each_block_seam(self):
        # Each comment length puts the end record across a seam of the backward search; the
        # archive is longer than the search's next block, so no pass reads it whole.
        data = random.Random(7).randbytes(140_000)
        for length in (500, 1520, 3560, 7650, 15840, 32220, 64985):
            with self.subTest(comment=length):
                archive = self.dir / f"seam-{length}.zip"
                with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as z:
                    archives.add_dated(z, "data.bin", data)
                    z.comment = b"c" * length
                out = self.fresh()
                self.assertEqual(unpack(archive, out), progress(100, 100, 100, 100) + [("result", 1)])
                self.assertEqual(files_below(out), {"data.bin": data})

    def test_hostile_names_stay_inside_the_destination(self):
        box = self.dir / "box" / "inner"
        box.mkdir(parents=True)
        out = box / "out"
        out.mkdir()
        calls = unpack(archives.make_hostile_zip(box), out)
        self.assertEqual([c for c in calls if c[0] == "error"], [("error", 0)] * 2)  # com1.txt, docs/LPT9
        self.assertEqual(files_below(out), {"first.txt": b"first\n", "boot.ini": b"boot\n",
                                            "Windows/win.ini": b"win\n", "server/share/f.txt": b"share\n",
                                            "last.txt": b"last\n"})
        outside = {p.relative_to(self.dir / "box").as_posix() for p in (self.dir / "box").rglob("*")
                   if out not in p.parents and p != out}
        self.assertEqual(outside, {"inner", "inner/hostile.zip"})


if __name__ == "__main__":
    unittest.main()
