#!/usr/bin/env python3
"""Checks the 32-bit deliverables of a win32 build tree: each is a 32-bit PE file, a plug-in
exports exactly its plain (undecorated) names and carries the icon "MAIN_32" unless it has none,
and every file imports only Windows system DLLs, so nothing of the compiler's run time has to
travel with it.

  check_deliverables.py BUILD_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

COMMON = {"PluginLoad", "PluginUnLoad", "PluginGetInfo", "PluginSetup", "PluginInitialize"}
EXPORTS = {
    "cinetra.hxp": COMMON | {"PluginRegDescriptorFunctions"},
    "moviqa.hxp": COMMON | {"PluginRegDescriptorFunctions"},
    "mediora.hxp": COMMON | {"PluginRegDescriptorFunctions"},
    "hxprobe.hxp": COMMON | {"PluginRegDescriptorFunctions"},
    "boxspill.hxp": COMMON | {"PluginRegUnPackFunctions"},
    "HXUpdater.exe": set(),
}
# Plug-ins without an icon resource.
WITHOUT_ICON = {"mediora.hxp"}
# Bytes of arguments that each export removes from the stack (stdcall).
ARGUMENT_BYTES = {"PluginLoad": 4, "PluginUnLoad": 0, "PluginGetInfo": 0, "PluginSetup": 0,
                  "PluginInitialize": 0, "PluginRegDescriptorFunctions": 4, "PluginRegUnPackFunctions": 4}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
               "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "winhttp.dll", "ws2_32.dll", "msvcrt.dll",
               "bcrypt.dll", "shlwapi.dll", "version.dll", "uxtheme.dll", "ntdll.dll", "msimg32.dll"}


def dump(path):
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(path)], capture_output=True, text=True,
                         check=True).stdout
    fmt = re.search(r"file format (\S+)", out).group(1)
    imports = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
    exports = set()
    table = out.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) == 2:
        for line in table[1].splitlines()[1:]:
            m = re.match(r"\s+\[\s*\d+\]\s+(\S+)", line)
            if not m:
                break
            exports.add(m.group(1))
    has_icon = re.search(r"Entry: name: .*: MAIN_32,", out) is not None
    return fmt, imports, exports, has_icon


def stdcall_problems(path, exports):
    """Every export must be the stdcall function of its name (decorated name@bytes)."""
    symbols = subprocess.run(["i686-w64-mingw32-objdump", "-t", str(path)], capture_output=True, text=True,
                             check=True).stdout
    return [f"{path.name}: {name} is not stdcall with {ARGUMENT_BYTES[name]} argument bytes"
            for name in sorted(exports)
            if not re.search(rf"\s_{name}@{ARGUMENT_BYTES[name]}$", symbols, re.M)]


def main():
    build = Path(sys.argv[1])
    found = [p for p in build.rglob("*") if p.name in EXPORTS and "CMakeFiles" not in p.parts]
    problems = []
    if not found:
        problems.append(f"no deliverable in {build}")
    for p in sorted(found):
        fmt, imports, exports, has_icon = dump(p)
        if fmt != "pei-i386":
            problems.append(f"{p.name}: format {fmt}, not 32-bit")
        foreign = sorted(d for d in imports if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-"))
        if foreign:
            problems.append(f"{p.name}: imports non-system DLLs {foreign}")
        want = EXPORTS[p.name]
        if p.suffix == ".hxp" and exports != want:
            problems.append(f"{p.name}: exports {sorted(exports)}, want {sorted(want)}")
        if p.suffix == ".hxp":
            problems += stdcall_problems(p, want & exports)
            if has_icon != (p.name not in WITHOUT_ICON):
                problems.append(f"{p.name}: icon MAIN_32 {'present' if has_icon else 'missing'}")
        print(f"{p.name}: {fmt}, exports {sorted(exports)}, imports {sorted(imports)}")
    for line in problems:
        print("FAIL:", line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
