#!/usr/bin/env python3
"""Extracts the same tar, tgz and gzip files with our reader and with bsdtar or Python's gzip
module, and compares every regular file byte for byte.

usage: compare_extract.py BXEXTRACT FIXTURES WORKDIR"""
import gzip
import os
import shutil
import subprocess
import sys

tool, fixtures, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)


def regular_files(root):
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            p = os.path.join(folder, name)
            if os.path.islink(p):
                continue
            with open(p, "rb") as f:
                found[os.path.relpath(p, root)] = f.read()
    return found


def ours(archive):
    dest = os.path.join(work, "ours", archive)
    os.makedirs(dest)
    r = subprocess.run([tool, os.path.join(fixtures, archive), dest], capture_output=True, text=True)
    if r.returncode != 0 or r.stdout:
        raise SystemExit(f"{archive}: our reader failed: {r.stdout}{r.stderr}")
    return regular_files(dest)


def bsdtar(archive):
    dest = os.path.join(work, "bsdtar", archive)
    os.makedirs(dest)
    subprocess.run(["bsdtar", "-xf", os.path.join(fixtures, archive), "-C", dest], check=True)
    return regular_files(dest)


def python_gzip(archive, name):
    with gzip.open(os.path.join(fixtures, archive), "rb") as g:
        return {name: g.read()}


cases = [
    ("sample.tar", bsdtar),
    ("gnu.tar", bsdtar),
    ("base256.tar", bsdtar),
    ("single.txt.gz", lambda a: python_gzip(a, "single.txt")),
    ("noname.gz", lambda a: python_gzip(a, "unknown")),
    ("multi.gz", lambda a: python_gzip(a, "unknown")),
    ("all_flags.gz", lambda a: python_gzip(a, "flags.txt")),
    ("stored.gz", lambda a: python_gzip(a, "stored.bin")),
    ("sample.tgz", lambda a: python_gzip(a, "sample.tar")),
]
failed = 0
for archive, reference in cases:
    mine, theirs = ours(archive), reference(archive)
    if mine != theirs:
        failed += 1
        print(f"{archive}: differs: ours {sorted(mine)} reference {sorted(theirs)}")
        for name in sorted(set(mine) & set(theirs)):
            if mine[name] != theirs[name]:
                print(f"  {name}: {len(mine[name])} bytes against {len(theirs[name])}")
    else:
        print(f"{archive}: {len(mine)} files identical")

# The inner tar of the tgz, extracted once more by bsdtar, matches the tar extracted directly.
inner = os.path.join(work, "ours", "sample.tgz", "sample.tar")
dest = os.path.join(work, "inner")
os.makedirs(dest)
subprocess.run(["bsdtar", "-xf", inner, "-C", dest], check=True)
if regular_files(dest) != regular_files(os.path.join(work, "ours", "sample.tar")):
    failed += 1
    print("sample.tgz: its inner tar does not hold what sample.tar holds")
sys.exit(1 if failed else 0)
