"""The archives of every boxspill test, made by real tools: GNU tar and gzip, Info-ZIP zip, 7zz,
Python's tarfile, gzip and zipfile, and our own encoders (oldmethods) for the ZIP methods that no
packaged tool writes. Odd headers are packed by hand, each one aimed at one fault of a careless
reader.

The end-to-end tests and the demo import it for the sample archives; run as a program it writes
one fixture set into a folder:

    archives.py reader OUTDIR          tar and gzip files of the archive reader's tests
    archives.py zip OUTDIR [--corpus]  ZIP files of the archive reader's tests; with --corpus,
                                       OUTDIR/corpus also receives the archives of the side-by-side
                                       comparison, each with the tree it must yield
    archives.py unzipper OUTDIR        small archives of the unzipper component's tests
    archives.py seeds OUTDIR           seed inputs of the unpacker's fuzz target
"""
import gzip
import hashlib
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tarfile
import zipfile
import zlib
from pathlib import Path

from oldmethods import Entry, older_entry, pack_zip, zip_decrypt, zip_encrypt

MTIME = 981173106  # 2001-02-03 04:05:06 UTC, the time of every file and entry the fixtures hold
DATE_TIME = (2001, 2, 3, 4, 5, 6)

# The tree that the ordinary archives hold: nested folders, text and binary data.
TREE = {
    "readme.txt": b"Boxspill sample archive.\r\n",
    "docs/guide.txt": b"".join(b"line %d of the guide\n" % i for i in range(400)),
    "docs/img/logo.bin": bytes((i * 37 + 11) % 256 for i in range(5000)),
}


def write_tree(root, tree=TREE):
    root = Path(root)
    for name, data in tree.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    # Folders last, since writing into a folder changes its time.
    for path in root.rglob("*"):
        os.utime(path, (MTIME, MTIME))
    return root


def add_dated(z, name, data, compress_type=None):
    """zipfile's writestr, the entry dated MTIME instead of now."""
    info = zipfile.ZipInfo(name, date_time=DATE_TIME)
    info.external_attr = (0o40775 << 16 | 0x10) if name.endswith("/") else 0o600 << 16
    z.writestr(info, data, compress_type=z.compression if compress_type is None else compress_type,
               compresslevel=z.compresslevel)


def run(*args, cwd=None, stdin=None):
    # ZIP tools store local time: one zone makes their archives the same bytes on every machine.
    subprocess.run([str(a) for a in args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, input=stdin,
                   env={**os.environ, "TZ": "UTC"})


# --- traditional encryption ----------------------------------------------------------------------

def _password_bytes(password):
    return password if isinstance(password, bytes) else password.encode("cp1252")


def _encrypted_data(archive, info):
    """Where the entry's encrypted header and data start, and the byte its header must end with:
    the top byte of the CRC, or of the time when a data descriptor follows the data."""
    (_, _, flags, _, time, _, _, _, _, name_length, extra_length) = struct.unpack_from("<IHHHHHIIIHH", archive, info.header_offset)
    start = info.header_offset + 30 + name_length + extra_length
    return start, (time >> 8 if flags & 8 else info.CRC >> 24)


def crypt_check_passes(path, entry, password):
    """Whether password passes the one-byte check of the entry's encryption header. A wrong one
    passes with a chance of 1 in 256 and then deciphers the entry into garbage, so a test that
    answers wrongly first makes sure its answer fails."""
    archive = Path(path).read_bytes()
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        start, check = _encrypted_data(archive, z.getinfo(entry))
    return zip_decrypt(archive[start:start + 12], _password_bytes(password))[11] == check


def check_wrong_answers(path, entries, answers):
    """Fails unless each answer fails the header check of each entry."""
    for entry in entries:
        for answer in answers:
            if crypt_check_passes(path, entry, answer):
                raise AssertionError("the wrong answer %r passes the encryption header's check of %s in %s: "
                                     "the fixture needs other header bytes" % (answer, entry, Path(path).name))


def fix_crypt_headers(path, password):
    """zip -P fills each encryption header with random bytes; fixed ones, taken from the entry's
    name, take their place (the check byte stays), so the archive is the same bytes on every run."""
    archive = bytearray(Path(path).read_bytes())
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        infos = [info for info in z.infolist() if info.flag_bits & 1]
    for info in infos:
        start, check = _encrypted_data(archive, info)
        end = start + info.compress_size
        plain = zip_decrypt(bytes(archive[start:end]), _password_bytes(password))
        assert plain[11] == check, "%s: %s is not the password of %s" % (path, password, info.filename)
        header = hashlib.sha256(info.filename.encode()).digest()[:11]
        archive[start:end] = zip_encrypt(plain[12:], _password_bytes(password), check, header=header)
    Path(path).write_bytes(archive)


def make_tar(folder, name="sample.tar"):
    src = write_tree(Path(folder) / "src-tar")
    run("tar", "--format=ustar", "--sort=name", "-cf", Path(folder) / name, *TREE, cwd=src)
    return Path(folder) / name


def make_tgz(folder, name="sample.tgz"):
    src = write_tree(Path(folder) / "src-tgz")
    run("tar", "--format=ustar", "--sort=name", "-czf", Path(folder) / name, *TREE, cwd=src)
    return Path(folder) / name


def make_gz(folder, name="notes.txt"):
    """A gzip file of one text, with its original name stored (gzip's default)."""
    path = Path(folder) / name
    path.write_bytes(TREE["docs/guide.txt"])
    os.utime(path, (MTIME, MTIME))
    run("gzip", "-f", path.name, cwd=folder)
    return Path(folder) / (name + ".gz")


def tar_bytes(entries, format=tarfile.USTAR_FORMAT):
    """A tar of (name, data) pairs, names taken as they stand."""
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=format) as tar:
        for entry, data in entries:
            info = tarfile.TarInfo(entry)
            info.size, info.mtime, info.mode = len(data), MTIME, 0o644
            tar.addfile(info, io.BytesIO(data))
    return buf.getvalue()


def make_hostile_tar(folder, name="hostile.tar"):
    """Names that try to leave the destination or open a device, between two harmless entries."""
    entries = [("first.txt", b"first\n"),
               ("../../escape-up.txt", b"up\n"),
               ("/abs-root.txt", b"root\n"),
               ("sub/../../../escape-mid.txt", b"mid\n"),
               ("CON", b"device\n"),
               ("sub/nul.txt", b"device\n"),
               ("sub/aux", b"device\n"),
               ("last.txt", b"last\n")]
    path = Path(folder) / name
    path.write_bytes(tar_bytes(entries, tarfile.GNU_FORMAT))
    return path


def make_blocked_tar(folder, name="blocked.tar"):
    """A file entry "x" followed by "x/y.txt": the folder x cannot be made over the file."""
    path = Path(folder) / name
    path.write_bytes(tar_bytes([(entry, b"x\n") for entry in ("x", "x/y.txt", "z.txt")]))
    return path


def make_zip(folder, name="sample.zip"):
    """Info-ZIP's recursive archive: folder entries before the files they hold."""
    src = write_tree(Path(folder) / "src-zip")
    run("zip", "-q", "-X", "-r", Path(folder) / name, "readme.txt", "docs", cwd=src)
    return Path(folder) / name


def make_encrypted_zip(folder, password="secret", name="secret.zip"):
    """readme.txt plain, then two entries encrypted with the password, then a plain last.txt."""
    src = write_tree(Path(folder) / "src-secret", {**TREE, "last.txt": b"the last entry\n"})
    target = Path(folder) / name
    run("zip", "-q", "-X", target, "readme.txt", cwd=src)
    run("zip", "-q", "-X", "-P", password, target, "docs/guide.txt", "docs/img/logo.bin", cwd=src)
    run("zip", "-q", "-X", target, "last.txt", cwd=src)
    fix_crypt_headers(target, password)
    return target


SPLIT_TREE = {**TREE, "data/big.bin": bytes((i * 7919 + (i >> 8) * 31) % 251 for i in range(150_000))}


def make_split_zip(folder, name="split.zip"):
    """A set split into 64 KB volumes (split.z01, split.z02, ..., split.zip), with stored data that
    crosses the volume boundaries."""
    src = write_tree(Path(folder) / "src-split", SPLIT_TREE)
    run("zip", "-q", "-X", "-0", "-r", "-s", "64k", Path(folder) / name, "readme.txt", "docs", "data", cwd=src)
    return Path(folder) / name


def make_hostile_zip(folder, name="hostile.zip"):
    """Windows-style escapes: parent folders, drive letters, a server share, device names."""
    path = Path(folder) / name
    with zipfile.ZipFile(path, "w") as z:
        for entry, data in [("first.txt", b"first\n"), ("..\\..\\boot.ini", b"boot\n"),
                            ("C:\\Windows\\win.ini", b"win\n"), ("\\\\server\\share\\f.txt", b"share\n"),
                            ("com1.txt", b"device\n"), ("docs/LPT9", b"device\n"), ("last.txt", b"last\n")]:
            z.writestr(zipfile.ZipInfo(entry, date_time=DATE_TIME), data)
    return path


# --- fixture sets --------------------------------------------------------------------------------

PASSWORD = "secret"  # of the encrypted ZIP fixtures
READER_WORDS = [b"archive", b"reader", b"tar", b"gzip", b"entry", b"block", b"header", b"data"]
ZIP_WORDS = [b"volume", b"entry", b"shrink", b"reduce", b"implode", b"header", b"zip", b"data", b"crc"]


def words_text(n, seed, words):
    """n bytes of text drawn from words, the same for the same seed."""
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < n:
        out += rnd.choice(words) + (b"\n" if rnd.random() < 0.1 else b" ")
    return bytes(out[:n])


def tar_add(tar, name, data=b"", mode=0o644, kind=tarfile.REGTYPE, linkname=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = mode
    info.mtime = MTIME
    info.linkname = linkname
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    tar.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)


def tar_header(name, size, typeflag=b"0", size_field=None, mode=0o644, mtime=MTIME, checksum=None):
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


def tar_entry(name, data, **kw):
    body = tar_header(name, len(data), **kw) + data
    return body + b"\0" * (-len(body) % 512)


def raw_deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def gzip_member(data, flags=0, extra=b"", name=None, comment=None, hcrc=False, mtime=MTIME, body=None):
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


def reader_fixtures(outdir):
    """The tar and gzip files of the archive reader's tests."""
    # A file left by an earlier run would end up in gnu.tar.
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)

    def path(name):
        return os.path.join(outdir, name)

    def text_bytes(n, seed):
        return words_text(n, seed, READER_WORDS)

    # --- ordinary tar files -----------------------------------------------------------------------

    with tarfile.open(path("sample.tar"), "w", format=tarfile.USTAR_FORMAT) as t:
        tar_add(t, "docs", kind=tarfile.DIRTYPE, mode=0o755)
        tar_add(t, "docs/readme.txt", text_bytes(3000, 1))
        tar_add(t, "docs/empty.txt", b"")
        tar_add(t, "docs/link", kind=tarfile.SYMTYPE, linkname="readme.txt")
        tar_add(t, "readonly.txt", b"read only\n", mode=0o444)
        tar_add(t, "bin.dat", bytes(random.Random(2).getrandbits(8) for _ in range(70000)))
        # Longer than the name field: USTAR keeps the leading folders in the prefix field.
        tar_add(t, "deep/" + "d" * 60 + "/" + "e" * 60 + "/file.txt", b"prefixed name\n")

    with tarfile.open(path("only_folders.tar"), "w", format=tarfile.USTAR_FORMAT) as t:
        tar_add(t, "a", kind=tarfile.DIRTYPE, mode=0o755)
        tar_add(t, "a/b", kind=tarfile.DIRTYPE, mode=0o755)

    src = path("gnu-src")
    os.makedirs(os.path.join(src, "sub"), exist_ok=True)
    with open(os.path.join(src, "sub", "one.txt"), "wb") as f:
        f.write(text_bytes(1500, 3))
    with open(os.path.join(src, "two.bin"), "wb") as f:
        f.write(bytes(range(256)) * 9)
    subprocess.run(["tar", "--format=gnu", "--mtime=@%d" % MTIME, "--owner=0", "--group=0",
                    "-C", src, "-cf", path("gnu.tar"), "sub", "two.bin"], check=True)

    # --- hand-made tar headers --------------------------------------------------------------------

    END = b"\0" * 1024

    with open(path("hostile_names.tar"), "wb") as f:
        for name in [b"../../evil1.txt", b"/abs/evil2.txt", b"C:\\win\\evil3.txt", b"a/../../evil4.txt",
                     b"\\\\server\\share\\evil5.txt", b"CON", b"sub/aux.txt", b"lpt1.log", b"...", b". .",
                     b"ads.txt:stream", b"ok.txt"]:
            f.write(tar_entry(name, b"data of " + name + b"\n"))
        f.write(END)

    # The second header's checksum is wrong: the walk ends there, the third entry is never listed.
    with open(path("bad_checksum.tar"), "wb") as f:
        f.write(tar_entry(b"first.txt", b"first\n"))
        f.write(tar_entry(b"second.txt", b"second\n", checksum=12345))
        f.write(tar_entry(b"third.txt", b"third\n"))
        f.write(END)

    # A base-256 size field, as GNU tar writes sizes beyond the octal range.
    with open(path("base256.tar"), "wb") as f:
        data = b"size in base 256\n"
        f.write(tar_entry(b"b256.txt", data, size_field=b"\x80" + b"\0" * 7 + struct.pack(">I", len(data))))
        f.write(tar_entry(b"after.txt", b"after\n"))
        f.write(END)

    # A negative base-256 size would walk backwards; the walk ends at that header instead.
    with open(path("negative_size.tar"), "wb") as f:
        f.write(tar_entry(b"first.txt", b"first\n"))
        f.write(tar_header(b"back.txt", 0, size_field=b"\xff" * 12))
        f.write(tar_entry(b"never.txt", b"never\n"))
        f.write(END)

    # A size far beyond the file: listed, but copying it fails and leaves no file behind.
    with open(path("huge_size.tar"), "wb") as f:
        f.write(tar_entry(b"small.txt", b"small\n"))
        f.write(tar_header(b"huge.bin", 0, size_field=b"77777777777\0"))
        f.write(b"only a little data")

    # Folders, links, long-name and extended headers are stepped over with their data.
    with open(path("typeflags.tar"), "wb") as f:
        f.write(tar_entry(b"dir/", b"", typeflag=b"5"))
        f.write(tar_entry(b"hard", b"", typeflag=b"1"))
        f.write(tar_entry(b"sym", b"", typeflag=b"2"))
        f.write(tar_entry(b"././@LongLink", b"x" * 700, typeflag=b"L"))
        f.write(tar_entry(b"pax", b"30 path=some/long/path/name.txt\n", typeflag=b"x"))
        f.write(tar_entry(b"fifo", b"", typeflag=b"6"))
        f.write(tar_entry(b"plain.txt", b"plain\n", typeflag=b"\0"))
        f.write(END)

    # mtime beyond 2038 (negative as a 32-bit number) and before 1980: no stamp, the data stays.
    with open(path("dates.tar"), "wb") as f:
        f.write(tar_entry(b"late.txt", b"late\n", mtime=0o37777777777))
        f.write(tar_entry(b"epoch.txt", b"epoch\n", mtime=0))
        f.write(END)

    with open(path("short.tar"), "wb") as f:
        f.write(tar_header(b"short.txt", 5)[:300])

    # --- gzip -------------------------------------------------------------------------------------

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

    with open(path("all_flags.gz"), "wb") as f:
        f.write(gzip_member(b"all header fields\n", extra=b"AB\x02\x00xy", name=b"flags.txt\0",
                       comment=b"a comment\0", hcrc=True))
    with open(path("empty_name.gz"), "wb") as f:
        f.write(gzip_member(b"empty name\n", name=b"\0"))
    with open(path("endless_name.gz"), "wb") as f:
        f.write(gzip_member(b"x", name=b"n" * 70000))
    with open(path("late_mtime.gz"), "wb") as f:
        f.write(gzip_member(b"after 2038\n", name=b"late.txt\0", mtime=0xF0000000))
    with open(path("traversal.gz"), "wb") as f:
        f.write(gzip_member(b"up\n", name=b"../../up.txt\0"))

    # Stored blocks only: the type probe must stop after its 512 bytes, not copy 4 MB.
    STORED = bytes(random.Random(6).getrandbits(8) for _ in range(1 << 16)) * 64
    with open(path("stored.gz"), "wb") as f:
        f.write(gzip_member(STORED, name=b"stored.bin\0", body=raw_deflate(STORED, 0)))

    full = gzip_member(SINGLE, name=b"cut.txt\0")
    with open(path("truncated.gz"), "wb") as f:
        f.write(full[: len(full) // 2])
    with open(path("zero_padded.gz"), "wb") as f:
        f.write(gzip_member(b"padded\n", name=b"padded.txt\0") + b"\0" * 1000)

    with open(path("sample.tar"), "rb") as t:
        tar_data = t.read()
    with open(path("sample.tgz"), "wb") as f, \
            gzip.GzipFile(filename="sample.tar", mode="wb", fileobj=f, mtime=MTIME) as g:
        g.write(tar_data)
    with open(path("tiny.gz"), "wb") as f:
        f.write(gzip_member(b"short", name=b"tiny.txt\0"))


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


def stored(name, data, **kw):
    return Entry(name, data, 0, zlib.crc32(data), len(data), **kw)


def deflated(name, data, **kw):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    payload = c.compress(data) + c.flush()
    return Entry(name, payload, 8, zlib.crc32(data), len(data), **kw)


PASSING_ANSWER = "lucky"  # wrong, yet it passes the header check of the crypt-passing-*.zip entries


def passing_entry(plain):
    """The entry encrypted with PASSWORD, behind a header that PASSING_ANSWER passes as well; a
    deflated entry's garbage is no deflate stream."""
    for n in range(1 << 16):
        header = hashlib.sha256(b"passing %d" % n).digest()[:11]
        payload = zip_encrypt(plain.payload, PASSWORD.encode(), plain.crc >> 24, header=header)
        garbage = zip_decrypt(payload, PASSING_ANSWER.encode())
        if garbage[11] != plain.crc >> 24:
            continue
        if plain.method == 8:
            try:
                zlib.decompressobj(-15).decompress(garbage[12:])
                continue
            except zlib.error:
                pass
        return Entry(plain.name_bytes.decode(), payload, plain.method, plain.crc, plain.size, flags=1)
    raise AssertionError("no header found that the wrong answer passes")


def zip_fixtures(outdir, with_corpus=False):
    """The ZIP files of the archive reader's tests, and the side-by-side corpus when asked."""
    # zip adds to an archive that exists already, and cannot add to a split set at all.
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)

    def path(*parts):
        return os.path.join(outdir, *parts)

    def text_bytes(n, seed):
        return words_text(n, seed, ZIP_WORDS)

    def write(name, data):
        with open(path(name), "wb") as f:
            f.write(data)

    TEXT = text_bytes(70000, 1)
    SMALL = text_bytes(3000, 2)
    write("plain.txt", SMALL)

    # --- older methods (our encoders) -------------------------------------------------------------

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

    # --- traditional encryption -------------------------------------------------------------------

    work = path("work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    def work_file(name, data):
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        os.utime(os.path.join(work, name), (MTIME, MTIME))

    work_file("plain.txt", SMALL)
    work_file("big.txt", TEXT)
    # Info-ZIP writes a data descriptor after every encrypted entry.
    run("zip", "-q", "-X", "-P", PASSWORD, path("crypt-deflate.zip"), "plain.txt", "big.txt", cwd=work)
    run("zip", "-q", "-X", "-0", "-P", PASSWORD, path("crypt-stored.zip"), "plain.txt", cwd=work)
    fix_crypt_headers(path("crypt-deflate.zip"), PASSWORD)
    fix_crypt_headers(path("crypt-stored.zip"), PASSWORD)
    # Without a data descriptor the check byte is the CRC's top byte.
    crc = zlib.crc32(SMALL)
    write("crypt-nodescriptor.zip", pack_zip([
        Entry("plain.txt", zip_encrypt(SMALL, PASSWORD.encode(), crc >> 24), 0, crc, len(SMALL), flags=1),
        Entry("second.txt", zip_encrypt(SMALL, PASSWORD.encode(), crc >> 24), 0, crc, len(SMALL), flags=1),
    ]))
    # A wrong password that passes the header's check, on purpose: the entry deciphers into
    # garbage, which inflate refuses or which fails the CRC.
    after = stored("after.txt", b"after\n")
    write("crypt-passing-deflated.zip", pack_zip([passing_entry(deflated("deflated.txt", SMALL)), after]))
    write("crypt-passing-stored.zip", pack_zip([passing_entry(stored("stored.txt", SMALL)), after]))
    write("crypt-short.zip", pack_zip([Entry("short.txt", b"\x01" * 8, 0, 0, 0, flags=1)]))

    # --- split sets and Deflate64 -----------------------------------------------------------------

    work_file("noise.bin", noise(200000, 4))
    run("zip", "-q", "-X", "-s", "64k", path("split.zip"), "plain.txt", "noise.bin", "big.txt", cwd=work)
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
    work_file("far.bin", far_repeats(300000, 5))
    run("7zz", "a", "-tzip", "-mm=Deflate64", "-mx=9", path("deflate64.zip"), "far.bin", "plain.txt", cwd=work)

    # --- directory and header cases ---------------------------------------------------------------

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
        with z.open(zipfile.ZipInfo("big.txt", date_time=DATE_TIME), "w", force_zip64=True) as f:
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

    # --- the side-by-side corpus ------------------------------------------------------------------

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
        os.makedirs(os.path.join(src, "emptydir"))
        write_tree(src, files)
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
                    add_dated(z, "emptydir/", b"")
                    for rel, data in files.items():
                        add_dated(z, rel, data)
                n += 1
        for i in range(8):
            sub = dict(rnd.sample(sorted(files.items()), 4))
            with zipfile.ZipFile(os.path.join(root, "py-mix%d.zip" % i), "w") as z:
                for rel, data in sub.items():
                    add_dated(z, rel, data, rnd.choice([zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED]))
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

    if with_corpus:
        print("corpus archives:", corpus())


def unzipper_fixtures(outdir):
    """The small archives of the unzipper component's tests, from Python's tarfile, gzip and
    zipfile."""
    out = Path(outdir)
    os.makedirs(out, exist_ok=True)
    zipped = io.BytesIO()
    with zipfile.ZipFile(zipped, "w", zipfile.ZIP_DEFLATED) as z:
        add_dated(z, "a.txt", b"alpha\n")
    zipped = zipped.getvalue()
    three = tar_bytes([("a.txt", b"alpha\n"), ("docs/b.txt", b"bravo\n"), ("docs/sub/c.txt", b"charlie\n")])
    for name, data in {
        "three.tar": three,
        "one-folder.tar": tar_bytes([("docs/a.txt", b"alpha\n"), ("docs/b.txt", b"bravo\n")]),
        "tar-inside.zip": three,  # the extension picks the zip probe, which says no
        "inner-tar.gz": gzip.compress(three, mtime=MTIME),  # a .gz holding a tar
        "text.tgz": gzip.compress(b"just text\n" * 100, mtime=MTIME),  # a .tgz holding no tar
        "notes.zip.bak": three,
        "empty.tar": b"",
        "cabinet.cab": b"MSCF" + bytes(60),
        "UPPER.ZIP": zipped,
        "mixed.Zip": zipped,
        "classes.jar": zipped,
        "marked.zip": b"PK\x07\x08" + bytes(60),  # a spanned-set marker decides without a directory
    }.items():
        (out / name).write_bytes(data)


UNZIPPER_FUZZ_PASSWORD = b"x"  # what the unpacker's fuzz target answers to a password request


def unzipper_seeds(outdir):
    """ZIP seeds of the unpacker's fuzz target, each behind the byte that picks the ".zip"
    extension: one entry of every method, plain and encrypted with the password the target
    answers, and a folder entry before a file."""
    out = Path(outdir)
    os.makedirs(out, exist_ok=True)
    text = words_text(600, 11, ZIP_WORDS)
    crc = zlib.crc32(text)
    methods = [("shrink", 1, {}), ("reduce1", 2, {}), ("reduce4", 5, {}),
               ("implode83", 6, dict(large=True, trees=3)), ("implode42", 6, dict(large=False, trees=2))]
    seeds = {"zip-stored": [stored("a.txt", text)], "zip-deflate": [deflated("a.txt", text)],
             "zip-folder": [stored("d/", b"", external=0x10), deflated("d/a.txt", text)]}
    for tag, method, kw in methods:
        seeds["zip-" + tag] = [older_entry("a.txt", text, method, **kw)]
        seeds["zip-%s-crypt" % tag] = [older_entry("a.txt", text, method, password=UNZIPPER_FUZZ_PASSWORD, **kw)]
    for tag, plain in (("stored", stored("a.txt", text)), ("deflate", deflated("a.txt", text))):
        seeds["zip-%s-crypt" % tag] = [Entry("a.txt", zip_encrypt(plain.payload, UNZIPPER_FUZZ_PASSWORD, crc >> 24),
                                             plain.method, crc, len(text), flags=1)]
    for name, entries in seeds.items():
        (out / name).write_bytes(b"\0" + pack_zip(entries))
    # Deflate64, which only 7zz writes.
    work = out / "work"
    work.mkdir()
    (work / "a.txt").write_bytes(text)
    os.utime(work / "a.txt", (MTIME, MTIME))
    run("7zz", "a", "-tzip", "-mm=Deflate64", work / "a.zip", "a.txt", cwd=work)
    (out / "zip-deflate64").write_bytes(b"\0" + (work / "a.zip").read_bytes())
    shutil.rmtree(work)


SETS = {"reader": reader_fixtures, "zip": zip_fixtures, "unzipper": unzipper_fixtures, "seeds": unzipper_seeds}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in SETS:
        sys.exit(__doc__)
    if sys.argv[1] == "zip":
        zip_fixtures(sys.argv[2], with_corpus="--corpus" in sys.argv[3:])
    else:
        SETS[sys.argv[1]](sys.argv[2])
