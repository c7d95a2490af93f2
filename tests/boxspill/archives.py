"""Sample archives for the unpacker's end-to-end tests and the demo, made by real tools: GNU tar and
gzip, Info-ZIP zip, and Python's tarfile where a name must be one that no tool would write."""
import io
import os
import subprocess
import tarfile
from pathlib import Path

MTIME = 981173106  # 2001-02-03 04:05:06 UTC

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
        os.utime(path, (MTIME, MTIME))
    return root


def run(*args, cwd):
    subprocess.run([str(a) for a in args], cwd=cwd, check=True, stdout=subprocess.DEVNULL)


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
    import zipfile
    path = Path(folder) / name
    with zipfile.ZipFile(path, "w") as z:
        for entry, data in [("first.txt", b"first\n"), ("..\\..\\boot.ini", b"boot\n"),
                            ("C:\\Windows\\win.ini", b"win\n"), ("\\\\server\\share\\f.txt", b"share\n"),
                            ("com1.txt", b"device\n"), ("docs/LPT9", b"device\n"), ("last.txt", b"last\n")]:
            z.writestr(zipfile.ZipInfo(entry, date_time=(2001, 2, 3, 4, 5, 6)), data)
    return path
