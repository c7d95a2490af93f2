"""The unpacker plug-in end to end with tar, gzip and tgz archives: hxhost loads boxspill.hxp under
wine64, registers its masks and calls the unpack handler as Hoardex would."""
import gzip
import os
import tarfile
import unittest
from pathlib import Path

import hxtest
import archives
from unpack_support import files_below, plugin, progress, unpack


class Identity(unittest.TestCase):
    def test_info_record_and_icon(self):
        events, proc = hxtest.hxhost("info", plugin())
        self.assertEqual(proc.returncode, 0)
        info = events.one("info")
        self.assertEqual({k: info[k] for k in ("name", "kind", "description", "author", "version", "release_date",
                                               "info_flag", "extra_version", "icon")},
                         {"name": "UnZIP plugin", "kind": 1, "author": "Vellmoor", "version": "1.0.0.0",
                          "description": "This is the default unzip plugin. Unpack the *.zip, *.gz, *.tgz *.tar files.",
                          "release_date": "2010-04-16", "info_flag": 1, "extra_version": "0.4.5.0", "icon": True})
        self.assertTrue(info["website"])
        self.assertEqual((events.one("icon")["width"], events.one("icon")["height"]), (32, 32))


class TarAndGzip(unittest.TestCase):
    def setUp(self):
        self.tmp = hxtest.scratch_dir()
        self.dir = Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def test_tar_extracts_the_tree_and_replaces_existing_files(self):
        tar = archives.make_tar(self.dir)
        out = self.dir / "out"
        (out / "docs").mkdir(parents=True)
        (out / "readme.txt").write_bytes(b"an older readme that must be replaced")
        for name in ("sample.z01", "sample.z02", "sample.z04"):
            (self.dir / name).write_bytes(b"volume")

        calls = unpack(tar, out)
        # Loading lists three entries, extracting reports each entry and then 100 once more;
        # the further volumes follow after the archive is closed, up to the first gap.
        self.assertEqual(calls, progress(33, 66, 100, 100) + progress(33, 66, 100, 100) +
                         [("volume", "sample.z01"), ("volume", "sample.z02"), ("result", 1)])
        self.assertEqual(files_below(out), archives.TREE)

    def test_gzip_writes_its_one_member(self):
        gz = archives.make_gz(self.dir)
        out = self.dir / "out"
        out.mkdir()
        self.assertEqual(unpack(gz, out), progress(100, 100, 100) + [("result", 1)])
        self.assertEqual(files_below(out), {"notes.txt": archives.TREE["docs/guide.txt"]})

    def test_tgz_writes_the_inner_tar_as_one_file(self):
        tgz = archives.make_tgz(self.dir)
        out = self.dir / "out"
        out.mkdir()
        self.assertEqual(unpack(tgz, out), progress(100, 100, 100) + [("result", 1)])
        [(name, data)] = files_below(out).items()
        self.assertEqual(data, gzip.decompress(tgz.read_bytes()))
        with tarfile.open(out / name) as inner:
            self.assertEqual(sorted(inner.getnames()), sorted(archives.TREE))


class Failures(unittest.TestCase):
    """A failure that ends the handler is one error callback with its code; nothing follows but the
    handler's result, in particular no volume file."""

    def setUp(self):
        self.tmp = hxtest.scratch_dir()
        self.dir = Path(self.tmp.name)
        self.tar = archives.make_tar(self.dir)
        (self.dir / "sample.z01").write_bytes(b"volume")

    def tearDown(self):
        self.tmp.cleanup()

    def test_zip_missing_marker_does_nothing_at_all(self):
        out = self.dir / "never-made"
        for name in ("Photos.ZIP-Missing", "a.zip-missing.tar", "sample.Zip-MISSING"):
            self.assertEqual(unpack(hxtest.winpath(self.dir) + "\\" + name, out), [("result", 1)], name)
        self.assertFalse(out.exists())

    def test_missing_or_empty_destination_fails_after_the_load(self):
        # An empty destination does not mean the current folder: the host runs in an empty one.
        current = self.dir / "current"
        current.mkdir()
        for destination in (self.dir / "no-such-folder", ""):
            self.assertEqual(unpack(self.tar, destination, cwd=current),
                             progress(33, 66, 100, 100) + [("error", 19), ("result", 1)], repr(destination))
        self.assertEqual(os.listdir(current), [])
        self.assertFalse((self.dir / "no-such-folder").exists())

    def test_archives_that_cannot_be_opened(self):
        (self.dir / "empty.tar").write_bytes(b"")
        (self.dir / "notes.zip.bak").write_bytes(self.tar.read_bytes())
        (self.dir / "tar-named.gz").write_bytes(self.tar.read_bytes())
        (self.dir / "broken.gz").write_bytes(b"\x1f\x8b\x08\x00" + bytes(6) + b"\xff" * 64)
        cases = [("absent.tar", 25), ("empty.tar", 21), ("notes.zip.bak", 35), ("tar-named.gz", 35),
                 ("broken.gz", 0)]
        out = self.dir / "out"
        out.mkdir()
        for name, code in cases:
            self.assertEqual(unpack(self.dir / name, out), [("error", code), ("result", 1)], name)
        # No archive name: nothing is opened, so extraction finds no archive.
        self.assertEqual(unpack("", out), [("error", 27), ("result", 1)])
        self.assertEqual(list(out.iterdir()), [])

    def test_folder_that_cannot_be_made_ends_the_unpack(self):
        out = self.dir / "out"
        out.mkdir()
        blocked = archives.make_blocked_tar(self.dir)
        (self.dir / "blocked.z01").write_bytes(b"volume")
        # x is a file by then, so the folder for x/y.txt fails with the system's code and z.txt
        # is never reached.
        self.assertEqual(unpack(blocked, out),
                         progress(33, 66, 100, 100) + progress(33) + [("error", 183), ("result", 1)])
        self.assertEqual(files_below(out), {"x": b"x\n"})


class Hostile(unittest.TestCase):
    def test_nothing_is_written_outside_the_destination(self):
        with hxtest.scratch_dir() as tmp:
            root = Path(tmp)
            box = root / "a" / "b"
            box.mkdir(parents=True)
            hostile = archives.make_hostile_tar(box)
            out = box / "out"
            out.mkdir()
            calls = unpack(hostile, out)
            # The three device names fail on their own; the entries around them are extracted.
            self.assertEqual([c for c in calls if c[0] == "error"], [("error", 0)] * 3)
            self.assertEqual(calls[-3:], progress(100, 100) + [("result", 1)])
            self.assertEqual(files_below(out), {"first.txt": b"first\n", "escape-up.txt": b"up\n",
                                                "abs-root.txt": b"root\n", "sub/escape-mid.txt": b"mid\n",
                                                "last.txt": b"last\n"})
            outside = {p.relative_to(root).as_posix() for p in root.rglob("*") if out not in p.parents and p != out}
            self.assertEqual(outside, {"a", "a/b", "a/b/hostile.tar"})


if __name__ == "__main__":
    unittest.main()
