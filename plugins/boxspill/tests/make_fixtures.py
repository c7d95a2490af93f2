#!/usr/bin/env python3
"""Writes the small archives of the unzipper component's tests into OUTDIR, with Python's tarfile,
gzip and zipfile."""
import gzip
import io
import os
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tests" / "boxspill"))
from archives import MTIME, tar_bytes  # noqa: E402

OUT = Path(sys.argv[1])
os.makedirs(OUT, exist_ok=True)

zipped = io.BytesIO()
with zipfile.ZipFile(zipped, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a.txt", b"alpha\n")
zipped = zipped.getvalue()
three = tar_bytes([("a.txt", b"alpha\n"), ("docs/b.txt", b"bravo\n"), ("docs/sub/c.txt", b"charlie\n")])
for name, data in {
    "three.tar": three,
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
    (OUT / name).write_bytes(data)
