#!/usr/bin/env python3
"""Writes the single-byte code-page tables: the XML library's 50 (CodePageTables.cpp) and the
native platform's ANSI 1252 and OEM 437 pages (platform/posix/code_page_tables.h), from one source.

Each table comes from Python's codecs, with 0 where the code page leaves a byte undefined, plus
our own patches (the older Mac editions that stored documents were written with). Every table is
then compared byte by byte with the C library's iconv where iconv knows the code page; the known,
deliberate differences are listed in ICONV_DIFFERENCES and anything else stops the script.

    gen_codepages.py [--check] XML_OUTPUT PLATFORM_OUTPUT
--check compares the outputs with what would be written instead of writing them (exit 1 on a
difference).
"""
import ctypes
import ctypes.util
import sys

# code -> (python codec, iconv name or None)
PAGES = {
    **{c: (f"iso8859_{c + 1}", f"ISO-8859-{c + 1}") for c in range(0, 11)},
    **{c: (f"iso8859_{c + 2}", f"ISO-8859-{c + 2}") for c in range(11, 15)},
    15: ("cp037", "IBM037"),
    16: ("cp1026", "IBM1026"),
    **{c: (f"cp{1250 + c - 17}", f"CP{1250 + c - 17}") for c in range(17, 26)},
    26: ("cp437", "IBM437"),
    27: ("cp500", "IBM500"),
    28: ("cp737", "CP737"),
    29: ("cp775", "CP775"),
    30: ("cp850", "IBM850"),
    31: ("cp852", "IBM852"),
    32: ("cp855", "IBM855"),
    33: ("cp857", "IBM857"),
    34: ("cp860", "IBM860"),
    35: ("cp861", "IBM861"),
    36: ("cp862", "IBM862"),
    37: ("cp863", "IBM863"),
    38: ("cp864", "IBM864"),
    39: ("cp865", "IBM865"),
    40: ("cp866", "IBM866"),
    41: ("cp869", "IBM869"),
    42: ("cp874", "CP874"),
    43: ("cp875", "IBM875"),
    44: ("mac_cyrillic", "MAC-CYRILLIC"),
    45: ("mac_greek", None),
    46: ("mac_iceland", "MAC-IS"),
    47: ("mac_latin2", "MAC-CENTRALEUROPE"),
    48: ("mac_roman", "MACINTOSH"),
    49: ("mac_turkish", None),
}

# The Mac tables as the older editions have them: (code, byte) -> character.
PATCHES = {
    (44, 162): 162, (44, 182): 8706, (44, 255): 164,
    (45, 156): 173, (45, 175): 903, (45, 255): 0,
    (46, 189): 8486, (46, 219): 164, (46, 240): 0,
    (48, 189): 8486, (48, 219): 164, (48, 240): 0,
    (49, 189): 8486, (49, 240): 0, (49, 245): 0,
}

# Where iconv answers differently on purpose: code -> {byte: (ours, iconv's)}. None stands for a
# byte that one side leaves undefined.
ICONV_DIFFERENCES = {
    # iconv's EBCDIC 1026 and 875 differ from the published tables in these positions (the
    # published 875 maps its unassigned bytes to SUB, iconv leaves them undefined).
    16: {157: (184, 731), 188: (175, 8212)},
    43: {106: (124, None), 116: (160, 8711), 220: (26, None), 221: (903, 183), 225: (26, None),
         236: (26, None), 237: (26, None), 252: (26, None), 253: (26, None)},
    # The patched Mac positions follow the older editions; iconv has the current ones where it
    # does not agree with the patch already (Cyrillic 255, Roman 219).
    44: {162: (162, 1168), 182: (8706, 1169)},
    48: {189: (8486, 937), 198: (8710, 916), 219: (164, 8364), 240: (None, 57374)},
    # iconv's "MAC-IS" is the pre-euro Icelandic edition with its own dash and dagger positions.
    46: {160: (221, 8224), 189: (8486, 937), 198: (8710, 916), 208: (8211, 8212), 209: (8212, 8211),
         215: (9674, 9670), 220: (208, 272), 221: (240, 273), 224: (253, 8225),
         240: (None, 57374), 246: (710, None), 247: (732, None)},
}


# The platform's pages convert as Windows converts them: the bytes 1252 leaves undefined give the
# C1 control of the same value, and 437 through OemToCharBuffW shows the controls as glyphs.
ANSI_CODE = 19  # cp1252
OEM_CODE = 26   # cp437
OEM_CONTROL_GLYPHS = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
OEM_DELETE_GLYPH = 0x2302


def python_table(code):
    codec = PAGES[code][0]
    table = []
    for b in range(256):
        try:
            ch = bytes([b]).decode(codec)
            table.append(ord(ch) if len(ch) == 1 and ord(ch) < 0x10000 else 0)
        except UnicodeDecodeError:
            table.append(0)
    for (c, b), ch in PATCHES.items():
        if c == code:
            table[b] = ch
    return table


class Iconv:
    def __init__(self):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.open = libc.iconv_open
        self.open.restype = ctypes.c_void_p
        self.open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.conv = libc.iconv
        self.conv.restype = ctypes.c_size_t
        self.conv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.close = libc.iconv_close
        self.close.argtypes = [ctypes.c_void_p]

    def table(self, name):
        cd = self.open(b"UTF-16LE", name.encode())
        if cd in (None, ctypes.c_void_p(-1).value):
            return None
        table = []
        try:
            for b in range(256):
                src = ctypes.create_string_buffer(bytes([b]), 1)
                dst = ctypes.create_string_buffer(8)
                ps, pd = ctypes.c_char_p(ctypes.addressof(src)), ctypes.c_char_p(ctypes.addressof(dst))
                ns, nd = ctypes.c_size_t(1), ctypes.c_size_t(8)
                self.conv(cd, None, None, None, None)
                r = self.conv(cd, ctypes.byref(ps), ctypes.byref(ns), ctypes.byref(pd), ctypes.byref(nd))
                if r != ctypes.c_size_t(-1).value:
                    # Pages with combining marks hold a base character back until flushed.
                    r = self.conv(cd, None, None, ctypes.byref(pd), ctypes.byref(nd))
                out = dst.raw[: 8 - nd.value]
                if r == ctypes.c_size_t(-1).value or len(out) != 2:
                    table.append(None)
                else:
                    table.append(int.from_bytes(out, "little"))
        finally:
            self.close(cd)
        return table


def check_against_iconv(tables):
    iconv = Iconv()
    checked = []
    for code, (_, name) in sorted(PAGES.items()):
        if name is None:
            continue
        theirs = iconv.table(name)
        if theirs is None:
            continue
        expected = ICONV_DIFFERENCES.get(code, {})
        for b in range(256):
            ours = tables[code][b] or None
            if b == 0:
                ours = 0
            if ours == theirs[b]:
                continue
            if expected.get(b) == (ours, theirs[b]):
                continue
            raise SystemExit(f"code {code} ({name}) byte {b}: ours {ours}, iconv {theirs[b]}")
        checked.append(code)
    return checked


def render(tables):
    lines = [
        "// Generated by gen_codepages.py from Python's codecs; do not edit.",
        '#include "plugins/moviqa/xml/CodePages.h"',
        "",
        "namespace hx {",
        "",
        "const char16_t StoredCodePageTables[CodePageTableCount][256] = {",
    ]
    for code in range(50):
        lines.append(f"    {{  // {code}: {PAGES[code][0]}")
        t = tables[code]
        for row in range(0, 256, 8):
            lines.append("        " + ", ".join(f"0x{v:04X}" for v in t[row:row + 8]) + ",")
        lines.append("    },")
    lines += ["};", "", "}  // namespace hx", ""]
    return "\n".join(lines)


def platform_tables(tables):
    ansi = [b if b and not v else v for b, v in enumerate(tables[ANSI_CODE])]
    oem = list(tables[OEM_CODE])
    oem[:32] = OEM_CONTROL_GLYPHS
    oem[0x7F] = OEM_DELETE_GLYPH
    return ansi, oem


def render_platform(tables):
    ansi, oem = platform_tables(tables)
    lines = [
        "// Generated by plugins/moviqa/xml/gen_codepages.py from Python's codecs; do not edit.",
        "// The native build's ANSI (1252) and OEM (437) code pages, as Windows converts them.",
        "#pragma once",
        "",
        "namespace hx {",
        "",
    ]
    for name, table in (("kAnsiCodePage", ansi), ("kOemCodePage", oem)):
        lines.append(f"constexpr char16_t {name}[256] = {{")
        for row in range(0, 256, 8):
            lines.append("    " + ", ".join(f"0x{v:04X}" for v in table[row:row + 8]) + ",")
        lines += ["};", ""]
    lines += ["}  // namespace hx", ""]
    return "\n".join(lines)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    if len(args) != 2:
        raise SystemExit(__doc__)
    tables = {code: python_table(code) for code in PAGES}
    checked = check_against_iconv(tables)
    outputs = {args[0]: render(tables), args[1]: render_platform(tables)}
    for path, text in outputs.items():
        if check:
            with open(path, encoding="ascii") as f:
                if f.read() != text:
                    raise SystemExit(f"{path} differs from the generated tables")
        else:
            with open(path, "w", encoding="ascii", newline="\n") as f:
                f.write(text)
    print(f"{'checked' if check else 'wrote'} {', '.join(outputs)}; iconv agreed on codes {checked}")


if __name__ == "__main__":
    main()
