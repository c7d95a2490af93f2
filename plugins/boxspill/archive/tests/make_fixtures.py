#!/usr/bin/env python3
"""Writes the tar and gzip fixtures of the archive reader's tests into OUTDIR.

Ordinary archives come from Python's tarfile/gzip/zlib and from GNU tar and gzip; hostile
headers are built by hand below, each one aimed at one fault of a careless reader."""
import gzip
import io
import os
import random
import struct
import subprocess
import sys
import tarfile
import zlib

OUT = sys.argv[1]
MTIME = 981173106  # 2001-02-03 04:05:06 UTC
os.makedirs(OUT, exist_ok=True)


def path(name):
    return os.path.join(OUT, name)


def text_bytes(n, seed):
    rnd = random.Random(seed)
    words = [b"archive", b"reader", b"tar", b"gzip", b"entry", b"block", b"header", b"data"]
    out = bytearray()
    while len(out) < n:
        out += rnd.choice(words) + (b"\n" if rnd.random() < 0.1 else b" ")
    return bytes(out[:n])


def add(tar, name, data=b"", mode=0o644, kind=tarfile.REGTYPE, linkname=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = mode
    info.mtime = MTIME
    info.linkname = linkname
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    tar.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)


# --- ordinary tar files ------------------------------------------------------------------------

with tarfile.open(path("sample.tar"), "w", format=tarfile.USTAR_FORMAT) as t:
    add(t, "docs", kind=tarfile.DIRTYPE, mode=0o755)
    add(t, "docs/readme.txt", text_bytes(3000, 1))
    add(t, "docs/empty.txt", b"")
    add(t, "docs/link", kind=tarfile.SYMTYPE, linkname="readme.txt")
    add(t, "readonly.txt", b"read only\n", mode=0o444)
    add(t, "bin.dat", bytes(random.Random(2).getrandbits(8) for _ in range(70000)))
    # Longer than the name field: USTAR keeps the leading folders in the prefix field.
    add(t, "deep/" + "d" * 60 + "/" + "e" * 60 + "/file.txt", b"prefixed name\n")

with tarfile.open(path("only_folders.tar"), "w", format=tarfile.USTAR_FORMAT) as t:
    add(t, "a", kind=tarfile.DIRTYPE, mode=0o755)
    add(t, "a/b", kind=tarfile.DIRTYPE, mode=0o755)

src = path("gnu-src")
os.makedirs(os.path.join(src, "sub"), exist_ok=True)
with open(os.path.join(src, "sub", "one.txt"), "wb") as f:
    f.write(text_bytes(1500, 3))
with open(os.path.join(src, "two.bin"), "wb") as f:
    f.write(bytes(range(256)) * 9)
subprocess.run(["tar", "--format=gnu", "--mtime=@%d" % MTIME, "--owner=0", "--group=0",
                "-C", src, "-cf", path("gnu.tar"), "sub", "two.bin"], check=True)


# --- hand-made tar headers ---------------------------------------------------------------------

def header(name, size, typeflag=b"0", size_field=None, mode=0o644, mtime=MTIME, checksum=None):
    h = bytearray(512)
    h[0:len(name)] = name
    h[100:108] = b"%07o\0" % mode
    h[108:116] = b"0000000\0"
    h[116:124] = b"0000000\0"
    h[124:136] = size_field if size_field is not None else b"%011o\0" % size
    h[136:148] = b"%011o\0" % mtime
    h[156:157] = typeflag
    h[257:263] = b"ustar\0"
    h[263:265] = b"00"
    h[148:156] = b"        "
    s = sum(h) if checksum is None else checksum
    h[148:156] = b"%06o\0 " % s
    return bytes(h)


def entry(name, data, **kw):
    body = header(name, len(data), **kw) + data
    return body + b"\0" * (-len(body) % 512)


END = b"\0" * 1024

with open(path("hostile_names.tar"), "wb") as f:
    for name in [b"../../evil1.txt", b"/abs/evil2.txt", b"C:\\win\\evil3.txt", b"a/../../evil4.txt",
                 b"\\\\server\\share\\evil5.txt", b"CON", b"sub/aux.txt", b"lpt1.log", b"...", b". .",
                 b"ads.txt:stream", b"ok.txt"]:
        f.write(entry(name, b"data of " + name + b"\n"))
    f.write(END)

# The second header's checksum is wrong: the walk ends there, the third entry is never listed.
with open(path("bad_checksum.tar"), "wb") as f:
    f.write(entry(b"first.txt", b"first\n"))
    f.write(entry(b"second.txt", b"second\n", checksum=12345))
    f.write(entry(b"third.txt", b"third\n"))
    f.write(END)

# A base-256 size field, as GNU tar writes sizes beyond the octal range.
with open(path("base256.tar"), "wb") as f:
    data = b"size in base 256\n"
    f.write(entry(b"b256.txt", data, size_field=b"\x80" + b"\0" * 7 + struct.pack(">I", len(data))))
    f.write(entry(b"after.txt", b"after\n"))
    f.write(END)

# A negative base-256 size would walk backwards; the walk ends at that header instead.
with open(path("negative_size.tar"), "wb") as f:
    f.write(entry(b"first.txt", b"first\n"))
    f.write(header(b"back.txt", 0, size_field=b"\xff" * 12))
    f.write(entry(b"never.txt", b"never\n"))
    f.write(END)

# A size far beyond the file: listed, but copying it fails and leaves no file behind.
with open(path("huge_size.tar"), "wb") as f:
    f.write(entry(b"small.txt", b"small\n"))
    f.write(header(b"huge.bin", 0, size_field=b"77777777777\0"))
    f.write(b"only a little data")

# Folders, links, long-name and extended headers are stepped over with their data.
with open(path("typeflags.tar"), "wb") as f:
    f.write(entry(b"dir/", b"", typeflag=b"5"))
    f.write(entry(b"hard", b"", typeflag=b"1"))
    f.write(entry(b"sym", b"", typeflag=b"2"))
    f.write(entry(b"././@LongLink", b"x" * 700, typeflag=b"L"))
    f.write(entry(b"pax", b"30 path=some/long/path/name.txt\n", typeflag=b"x"))
    f.write(entry(b"fifo", b"", typeflag=b"6"))
    f.write(entry(b"plain.txt", b"plain\n", typeflag=b"\0"))
    f.write(END)

# mtime beyond 2038 (negative as a 32-bit number) and before 1980: no stamp, the data stays.
with open(path("dates.tar"), "wb") as f:
    f.write(entry(b"late.txt", b"late\n", mtime=0o37777777777))
    f.write(entry(b"epoch.txt", b"epoch\n", mtime=0))
    f.write(END)

with open(path("short.tar"), "wb") as f:
    f.write(header(b"short.txt", 5)[:300])

# --- gzip --------------------------------------------------------------------------------------

SINGLE = text_bytes(50000, 4)
with open(path("single.txt"), "wb") as f:
    f.write(SINGLE)
with open(path("single.txt.gz"), "wb") as f, \
        gzip.GzipFile(filename="single.txt", mode="wb", fileobj=f, mtime=MTIME) as g:
    g.write(SINGLE)

# GNU gzip without a name (-n) gives the item the name "unknown".
with open(path("noname.gz"), "wb") as f:
    f.write(subprocess.run(["gzip", "-n", "-c", path("single.txt")], check=True,
                           capture_output=True).stdout)

# Two members: their data together is the file's content.
with open(path("multi.gz"), "wb") as f:
    for part in (b"first member\n", text_bytes(20000, 5)):
        f.write(gzip.compress(part, mtime=MTIME))

# Wrong CRC-32 in the trailer.
good = bytearray(gzip.compress(b"checked data\n" * 100, mtime=MTIME))
good[-8] ^= 0xFF
with open(path("bad_crc.gz"), "wb") as f:
    f.write(good)

# Wrong ISIZE in the trailer.
good = bytearray(gzip.compress(b"checked size\n" * 100, mtime=MTIME))
good[-1] ^= 0x01
with open(path("bad_size.gz"), "wb") as f:
    f.write(good)


def raw_deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def member(data, flags=0, extra=b"", name=None, comment=None, hcrc=False, mtime=MTIME, body=None):
    h = bytearray(b"\x1f\x8b\x08")
    flg = flags
    if extra:
        flg |= 4
    if name is not None:
        flg |= 8
    if comment is not None:
        flg |= 16
    if hcrc:
        flg |= 2
    h += bytes([flg]) + struct.pack("<I", mtime) + b"\x00\x03"
    if extra:
        h += struct.pack("<H", len(extra)) + extra
    if name is not None:
        h += name
    if comment is not None:
        h += comment
    if hcrc:
        h += struct.pack("<H", zlib.crc32(h) & 0xFFFF)
    body = raw_deflate(data) if body is None else body
    return bytes(h) + body + struct.pack("<II", zlib.crc32(data), len(data) & 0xFFFFFFFF)


with open(path("all_flags.gz"), "wb") as f:
    f.write(member(b"all header fields\n", extra=b"AB\x02\x00xy", name=b"flags.txt\0",
                   comment=b"a comment\0", hcrc=True))
with open(path("empty_name.gz"), "wb") as f:
    f.write(member(b"empty name\n", name=b"\0"))
with open(path("endless_name.gz"), "wb") as f:
    f.write(member(b"x", name=b"n" * 70000))
with open(path("late_mtime.gz"), "wb") as f:
    f.write(member(b"after 2038\n", name=b"late.txt\0", mtime=0xF0000000))
with open(path("traversal.gz"), "wb") as f:
    f.write(member(b"up\n", name=b"../../up.txt\0"))

# Stored blocks only: the type probe must stop after its 512 bytes, not copy 4 MB.
STORED = bytes(random.Random(6).getrandbits(8) for _ in range(1 << 16)) * 64
with open(path("stored.gz"), "wb") as f:
    f.write(member(STORED, name=b"stored.bin\0", body=raw_deflate(STORED, 0)))

full = member(SINGLE, name=b"cut.txt\0")
with open(path("truncated.gz"), "wb") as f:
    f.write(full[: len(full) // 2])
with open(path("zero_padded.gz"), "wb") as f:
    f.write(member(b"padded\n", name=b"padded.txt\0") + b"\0" * 1000)

with open(path("sample.tar"), "rb") as t:
    tar_data = t.read()
with open(path("sample.tgz"), "wb") as f, \
        gzip.GzipFile(filename="sample.tar", mode="wb", fileobj=f, mtime=MTIME) as g:
    g.write(tar_data)
with open(path("tiny.gz"), "wb") as f:
    f.write(member(b"short", name=b"tiny.txt\0"))
