#!/usr/bin/env python3
"""Extracts every archive of the corpus with our reader and with 7zz, and compares the trees file
by file: names, folders and contents. For the older methods the generator also wrote the tree
each archive must yield, which stands in for 7zz where 7zz cannot read the method (reduce).

Info-ZIP on Linux stores UTF-8 names from a Unix host without the UTF-8 flag; our reader takes
such names in the ANSI code page (1252 here) while 7zz guesses UTF-8, so for those archives the
reference names are read the way our reader reads them.

usage: compare_zip_extract.py TOOL CORPUS WORK"""
import os
import shutil
import subprocess
import sys

TOOL, CORPUS, WORK = sys.argv[1:4]
PASSWORD = "secret"


def archives():
    for name in sorted(os.listdir(CORPUS)):
        full = os.path.join(CORPUS, name)
        if name.endswith(".zip"):
            yield name, full
        elif name.endswith(".set"):
            yield name, os.path.join(full, name[:-4] + ".zip")


def tree(root):
    out = {}
    for base, dirs, files in os.walk(root):
        for d in dirs:
            out[os.path.relpath(os.path.join(base, d), root) + "/"] = None
        for f in files:
            with open(os.path.join(base, f), "rb") as fh:
                out[os.path.relpath(os.path.join(base, f), root)] = fh.read()
    return out


def ansi_reading(rel):
    return rel.encode("utf-8").decode("cp1252")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    failed = []
    count = 0
    for name, archive in archives():
        count += 1
        ours = os.path.join(WORK, name, "ours")
        os.makedirs(ours)
        password = [PASSWORD] if "crypt" in name else []
        r = subprocess.run([TOOL, archive, ours] + password, capture_output=True, text=True)
        if r.returncode != 0:
            failed.append("%s: ours failed: %s" % (name, r.stdout.strip() or r.stderr.strip()))
            continue
        # The generator's own tree where it wrote one (the older methods), and 7zz wherever it
        # can read the archive (all but reduce); at least one of them.
        references = []
        expected = os.path.join(CORPUS, name + ".expected")
        if os.path.isdir(expected):
            references.append(("generator", tree(expected)))
        unpacked = os.path.join(WORK, name, "7zz")
        r = subprocess.run(["7zz", "x", "-y", "-o" + unpacked] + ["-p" + p for p in password] + [archive],
                           capture_output=True, text=True)
        if r.returncode == 0:
            theirs = tree(unpacked)
            if name.startswith("iz-"):
                theirs = {ansi_reading(k): v for k, v in theirs.items()}
            references.append(("7zz", theirs))
        elif not references:
            failed.append("%s: 7zz failed: %s" % (name, r.stdout.strip()[-300:]))
            continue
        a = tree(ours)
        for by, b in references:
            if a != b:
                only_a = sorted(set(a) - set(b))
                only_b = sorted(set(b) - set(a))
                differ = sorted(k for k in set(a) & set(b) if a[k] != b[k])
                failed.append("%s (vs %s): only ours %s, only theirs %s, different %s" % (name, by, only_a, only_b, differ))
            else:
                print("same: %s (vs %s, %d paths)" % (name, by, len(a)))
    for f in failed:
        print("DIFFERS:", f)
    print("%d archives compared, %d differ" % (count, len(failed)))
    return 1 if failed or count < 36 else 0


sys.exit(main())
