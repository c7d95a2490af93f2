"""Running the boxspill plug-in through hxhost unpack and reading back its callbacks."""
from pathlib import Path

import hxtest


def plugin():
    return hxtest.winpath(hxtest.build_file("boxspill.hxp"))


def unpack(archive, destination, *answers, cwd=None):
    """Unpacks through the plug-in (the host running in the folder cwd); returns the callbacks in
    order as short tuples: ("progress", position), ("error", code), ("password", answer kind),
    ("volume", file name), ("result", value). The progress text and total, the error message and
    the handles are checked."""
    archive = archive if isinstance(archive, str) else hxtest.winpath(archive)
    destination = destination if isinstance(destination, str) else hxtest.winpath(destination)
    events, proc = hxtest.hxhost("unpack", plugin(), archive, destination, *answers, cwd=cwd)
    assert proc.returncode == 0, proc.stderr.decode(errors="replace")
    assert "error" not in events.kinds(), events.of("error")
    assert events.one("registered")["last_passed_through"]
    assert [(e["mask"], e["flag"]) for e in events.of("register")] == [
        ("*.zip", 1), ("*.gz", 1), ("*.tgz", 1), ("*.tar", 1)]
    calls = []
    for e in events:
        kind = e["event"]
        if kind == "progress":
            assert (e["text"], e["total"]) == ("", 100), e
            calls.append(("progress", e["position"]))
        elif kind == "unpack_error":
            assert e["message"] == "Unpack error!", e
            calls.append(("error", e["code"]))
        elif kind == "password":
            calls.append(("password", e["answer"]))
        elif kind == "volume":
            calls.append(("volume", Path(e["file"].replace("\\", "/")).name))
        elif kind == "result":
            calls.append(("result", e["value"]))
    return calls


def files_below(root):
    """Every file below root as {relative posix path: bytes}."""
    root = Path(root)
    return {p.relative_to(root).as_posix(): p.read_bytes() for p in sorted(root.rglob("*")) if p.is_file()}


def progress(*positions):
    return [("progress", p) for p in positions]
