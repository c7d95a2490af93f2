#!/usr/bin/env python3
"""Writes the ZIP fixtures of the archive reader's tests into OUTDIR.

Ordinary archives come from Python's zipfile, Info-ZIP zip (traditional encryption, split sets)
and 7zz (Deflate64); the older methods from our own encoders (oldmethods.py); odd headers are
packed by hand, each one aimed at one fault of a careless reader. With --corpus, OUTDIR/corpus
also receives the archives of the side-by-side comparison, each with the tree it must yield."""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oldmethods import Entry, older_entry, pack_zip, zip_encrypt  # noqa: E402

OUT = sys.argv[1]
CORPUS = "--corpus" in sys.argv
PASSWORD = "secret"
# zip adds to an archive that exists already, and cannot add to a split set at all.
shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)


def path(*parts):
    return os.path.join(OUT, *parts)


def text_bytes(n, seed):
    rnd = random.Random(seed)
    words = [b"volume", b"entry", b"shrink", b"reduce", b"implode", b"header", b"zip", b"data", b"crc"]
    out = bytearray()
    while len(out) < n:
        out += rnd.choice(words) + (b"\n" if rnd.random() < 0.1 else b" ")
    return bytes(out[:n])


def noise(n, seed):
    rnd = random.Random(seed)
    return bytes(rnd.getrandbits(8) for _ in range(n))


def far_repeats(n, seed):
    """Text whose repeats lie 40 to 60 KB back: only a 64 KB window reaches them."""
    block = noise(45000, seed)
    out = bytearray()
    while len(out) < n:
        out += block[: random.Random(len(out)).randint(20000, 45000)]
    return bytes(out[:n])


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def stored(name, data, **kw):
    return Entry(name, data, 0, zlib.crc32(data), len(data), **kw)


def deflated(name, data, **kw):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    payload = c.compress(data) + c.flush()
    return Entry(name, payload, 8, zlib.crc32(data), len(data), **kw)


def run(*cmd, cwd=None, stdin=None):
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, input=stdin)


TEXT = text_bytes(70000, 1)
SMALL = text_bytes(3000, 2)
write("plain.txt", SMALL)

# --- older methods (our encoders) --------------------------------------------------------------

older = [older_entry("shrink.txt", TEXT, 1, clear_at=(5000, 30000))]
older += [older_entry("reduce%d.txt" % f, TEXT, f + 1) for f in (1, 2, 3, 4)]
older += [older_entry("implode-8k-3.txt", TEXT, 6, large=True, trees=3),
          older_entry("implode-4k-2.txt", TEXT, 6, large=False, trees=2),
          older_entry("implode-8k-2.txt", SMALL, 6, large=True, trees=2),
          older_entry("implode-4k-3.txt", SMALL, 6, large=False, trees=3),
          older_entry("shrink-full.bin", noise(20000, 3) + TEXT[:90000], 1),
          older_entry("reduce-empty.txt", b"", 5)]
write("older.zip", pack_zip(older))
write("older-encrypted.zip", pack_zip([
    older_entry("shrink.txt", SMALL, 1, password=b"older"),
    older_entry("implode.txt", SMALL, 6, password=b"older"),
]))

# --- traditional encryption --------------------------------------------------------------------

work = path("work")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
with open(os.path.join(work, "plain.txt"), "wb") as f:
    f.write(SMALL)
with open(os.path.join(work, "big.txt"), "wb") as f:
    f.write(TEXT)
# Info-ZIP writes a data descriptor after every encrypted entry.
run("zip", "-q", "-P", PASSWORD, path("crypt-deflate.zip"), "plain.txt", "big.txt", cwd=work)
run("zip", "-q", "-0", "-P", PASSWORD, path("crypt-stored.zip"), "plain.txt", cwd=work)
# Without a data descriptor the check byte is the CRC's top byte.
crc = zlib.crc32(SMALL)
write("crypt-nodescriptor.zip", pack_zip([
    Entry("plain.txt", zip_encrypt(SMALL, PASSWORD.encode(), crc >> 24), 0, crc, len(SMALL), flags=1),
    Entry("second.txt", zip_encrypt(SMALL, PASSWORD.encode(), crc >> 24), 0, crc, len(SMALL), flags=1),
]))
write("crypt-short.zip", pack_zip([Entry("short.txt", b"\x01" * 8, 0, 0, 0, flags=1)]))

# --- split sets and Deflate64 ------------------------------------------------------------------

with open(os.path.join(work, "noise.bin"), "wb") as f:
    f.write(noise(200000, 4))
run("zip", "-q", "-s", "64k", path("split.zip"), "plain.txt", "noise.bin", "big.txt", cwd=work)
os.makedirs(path("split-gap"), exist_ok=True)
for name in ("split.z01", "split.z03", "split.zip"):
    shutil.copy(path(name), path("split-gap", name))
# The same set named from its first volume on: set.zip (with the spanned-set marker), set.z02 to
# set.z04 (with the end record); and once more with set.z03 missing.
for folder, names in (("span-first", ("set.zip", "set.z02", "set.z03", "set.z04")),
                      ("span-first-gap", ("set.zip", "set.z02", None, "set.z04"))):
    os.makedirs(path(folder))
    for source, target in zip(("split.z01", "split.z02", "split.z03", "split.zip"), names):
        if target:
            shutil.copy(path(source), path(folder, target))
with open(os.path.join(work, "far.bin"), "wb") as f:
    f.write(far_repeats(300000, 5))
run("7zz", "a", "-tzip", "-mm=Deflate64", "-mx=9", path("deflate64.zip"), "far.bin", "plain.txt", cwd=work)

# --- directory and header cases ----------------------------------------------------------------

basic = [stored("a.txt", b"alpha\n"), deflated("b.txt", SMALL)]
write("basic.zip", pack_zip(basic))
write("comment1.zip", pack_zip(basic, comment=b"!"))
# Near its end the comment holds a false end signature whose comment length cannot fit behind
# it; the real record lies in the next, earlier block of the search.
write("false-end.zip", pack_zip(basic, comment=b"z" * 600 + b"PK\x05\x06" + b"\0" * 16 + b"\xff\x7f" + b"yy"))
write("sfx.zip", pack_zip(basic, prefix=b"MZ" + b"\x90" * 3000))
write("offset-past-end.zip", pack_zip(basic, end_override=dict(cd_offset=0x7FFFFFF0)))
write("offset-past-end-empty.zip", pack_zip([], end_override=dict(cd_offset=0x7FFFFFF0)))
write("disk-beyond.zip", pack_zip(basic, end_override=dict(cd_disk=5)))
write("count-zero.zip", pack_zip(basic, end_override=dict(entries=0, disk_entries=0)))
write("count-small.zip", pack_zip(basic + [stored("c.txt", b"c")], end_override=dict(entries=1)))
write("empty.zip", b"")
write("tiny.zip", b"0123456789")
write("spanned-marker.zip", b"PK\x07\x08" + b"\0" * 100)
zip64_trailer = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 2, 2, 0, 0)
zip64_trailer += struct.pack("<IIQI", 0x07064B50, 0, 0, 1)
write("zip64-end.zip", pack_zip(basic, trailer=zip64_trailer))
with zipfile.ZipFile(path("zip64-entry.zip"), "w") as z:
    with z.open("big.txt", "w", force_zip64=True) as f:
        f.write(SMALL)

write("names.zip", pack_zip([
    stored("oem", b"1", name_bytes=b"\x81ber.txt", made_by=0x0014),
    stored("ansi", b"2", name_bytes=b"\x81x.txt", made_by=0x0B14),
    stored("utf8", b"3", name_bytes="grüße.txt".encode(), flags=0x800, made_by=0x0314),
    stored("bad-utf8", b"4", name_bytes=b"\x81bad.txt", flags=0x800, made_by=0x0014),
    stored("dir/", b"", external=0),
    stored("attr-folder", b"", external=0x10),
]))
write("headers.zip", pack_zip([
    stored("version22.txt", b"v", needed=22),
    stored("unix20.txt", b"u", needed=0x0314),
    Entry("method12.txt", b"zz", 12, zlib.crc32(b"zz"), 2),
    Entry("badcrc.txt", b"payload", 0, 0x12345678, 7),
    Entry("overrun.txt", deflated("x", SMALL).payload, 8, zlib.crc32(SMALL[:100]), 100),
    Entry("method-0108.txt", deflated("x", SMALL).payload, 0x108, zlib.crc32(SMALL), len(SMALL)),
    Entry("readonly-dos.txt", b"r", 0, zlib.crc32(b"r"), 1, external=0x21),
    Entry("unix-mode.txt", b"m", 0, zlib.crc32(b"m"), 1, made_by=0x0314, external=0o100444 << 16),
]))
# A stored entry that claims more data than the archive holds: the last local header's data
# runs into the directory, and the read stops at the compressed size.
write("stored-short.zip", pack_zip([Entry("short.txt", b"0123456789", 0, zlib.crc32(b"0123456789" * 2), 20, packed=10)]))

shutil.rmtree(work)

# --- the side-by-side corpus -------------------------------------------------------------------


def corpus():
    root = path("corpus")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    src = path("corpus-src")
    shutil.rmtree(src, ignore_errors=True)
    os.makedirs(src)
    rnd = random.Random(9)
    files = {
        "readme.txt": SMALL,
        "empty.txt": b"",
        "docs/guide.txt": TEXT,
        "docs/deep/er/note.txt": b"note\n",
        "data/noise.bin": noise(150000, 6),
        "data/far.bin": far_repeats(200000, 7),
        "names/with space.txt": b"space\n",
        "names/Ünïcode.txt": b"unicode\n",
    }
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(src, name)) or src, exist_ok=True)
        with open(os.path.join(src, name), "wb") as f:
            f.write(data)
    os.makedirs(os.path.join(src, "emptydir"), exist_ok=True)
    n = 0

    def expect(name, tree):
        d = os.path.join(root, name + ".expected")
        for rel, data in tree.items():
            p = os.path.join(d, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(data)

    # Python zipfile: each method, folders, compression levels.
    for method, tag in ((zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated")):
        for level in ((None,) if method == zipfile.ZIP_STORED else (1, 6, 9)):
            name = "py-%s-%s.zip" % (tag, level)
            with zipfile.ZipFile(os.path.join(root, name), "w", method, compresslevel=level) as z:
                z.writestr("emptydir/", b"")
                for rel, data in files.items():
                    z.writestr(rel, data)
            n += 1
    for i in range(8):
        sub = dict(rnd.sample(sorted(files.items()), 4))
        with zipfile.ZipFile(os.path.join(root, "py-mix%d.zip" % i), "w") as z:
            for rel, data in sub.items():
                z.writestr(rel, data, compress_type=rnd.choice([zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED]))
        n += 1
    # Info-ZIP: plain, recursed, encrypted, split.
    for opts, name in ((["-r"], "iz-plain.zip"), (["-r", "-9"], "iz-best.zip"), (["-r", "-0"], "iz-store.zip"),
                       (["-r", "-P", PASSWORD], "iz-crypt.zip"), (["-r", "-0", "-P", PASSWORD], "iz-crypt0.zip"),
                       (["-r", "-1"], "iz-fast.zip")):
        run("zip", "-q", *opts, os.path.join(root, name), ".", cwd=src)
        n += 1
    for size, name in (("64k", "iz-split64k"), ("100k", "iz-split100k")):
        os.makedirs(os.path.join(root, name + ".set"))
        run("zip", "-q", "-r", "-s", size, os.path.join(root, name + ".set", name + ".zip"), ".", cwd=src)
        n += 1
    # 7zz: Deflate and Deflate64.
    for method in ("Deflate", "Deflate64"):
        for level in (1, 9):
            run("7zz", "a", "-tzip", "-mm=%s" % method, "-mx=%d" % level, os.path.join(root, "7z-%s-%d.zip" % (method, level)),
                ".", cwd=src)
            n += 1
    run("7zz", "a", "-tzip", "-mm=Deflate64", "-p" + PASSWORD, "-mem=ZipCrypto", os.path.join(root, "7z-crypt64.zip"), ".", cwd=src)
    n += 1
    # Our encoders: every older method, plain and encrypted.
    picks = {"readme.txt": SMALL, "docs/guide.txt": TEXT, "empty.txt": b"", "data/noise.bin": files["data/noise.bin"][:70000]}
    variants = [("shrink", 1, {}), ("reduce1", 2, {}), ("reduce2", 3, {}), ("reduce3", 4, {}), ("reduce4", 5, {}),
                ("implode83", 6, dict(large=True, trees=3)), ("implode42", 6, dict(large=False, trees=2)),
                ("implode82", 6, dict(large=True, trees=2)), ("implode43", 6, dict(large=False, trees=3))]
    for tag, method, kw in variants:
        for crypt in (False, True):
            name = "old-%s%s.zip" % (tag, "-crypt" if crypt else "")
            extra = dict(password=PASSWORD.encode()) if crypt else {}
            write(os.path.join("corpus", name),
                  pack_zip([older_entry(rel, data, method, **kw, **extra) for rel, data in picks.items()]))
            expect(name, picks)
            n += 1
    shutil.rmtree(src)
    return n


if CORPUS:
    print("corpus archives:", corpus())
