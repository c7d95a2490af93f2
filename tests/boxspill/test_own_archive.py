"""The unpacker plug-in end to end with archives unpacked into their own folder: an entry that
would replace the archive itself, under its own name or a second name of the same file, fails
like any target that cannot be created, the archive keeps every byte, and every other entry is
extracted."""
import os
import random
import unittest
import zipfile
from pathlib import Path

import archives
import hxtest
from unpack_support import files_below, unpack

FIRST = b"the first entry\n"
INNER = b"an entry that carries the archive's own name\n"
LAST = random.Random(17).randbytes(300_000)


def make_zip(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            archives.add_dated(z, name, data)


def make_tar(path, entries):
    path.write_bytes(archives.tar_bytes(entries))


class OwnArchive(unittest.TestCase):
    def setUp(self):
        self.tmp = hxtest.scratch_dir()
        self.root = Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def unpack_in_place(self, make, archive_name, alias=None):
        """Makes the archive in a folder of its own (with a hard link named alias beside it) and
        unpacks it there; returns the failures, the archive's bytes before, and the folder."""
        folder = self.root / archive_name.replace(".", "-")
        folder.mkdir()
        archive = folder / archive_name
        entries = [("first.txt", FIRST), (archive_name, INNER)]
        if alias:
            entries.append((alias, INNER))
        entries.append(("last.txt", LAST))
        make(archive, entries)
        if alias:
            os.link(archive, folder / alias)
        before = archive.read_bytes()
        calls = unpack(archive, folder)
        self.assertEqual(calls[-1], ("result", 1))
        return [c for c in calls if c[0] == "error"], before, folder

    def test_each_format_keeps_its_archive_and_extracts_the_rest(self):
        for make, name in ((make_zip, "self.zip"), (make_tar, "self.tar")):
            with self.subTest(archive=name):
                errors, before, folder = self.unpack_in_place(make, name)
                self.assertEqual((folder / name).read_bytes(), before)
                self.assertEqual(errors, [("error", 0)])
                got = files_below(folder)
                self.assertEqual((got["first.txt"], got["last.txt"]), (FIRST, LAST))

    def test_a_second_name_of_the_archive_is_kept_too(self):
        errors, before, folder = self.unpack_in_place(make_zip, "linked.zip", alias="alias.zip")
        self.assertEqual(errors, [("error", 0), ("error", 0)])
        for name in ("linked.zip", "alias.zip"):
            self.assertEqual((folder / name).read_bytes(), before, name)
        self.assertEqual(files_below(folder)["last.txt"], LAST)


if __name__ == "__main__":
    unittest.main()
