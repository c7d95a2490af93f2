#!/usr/bin/env python3
"""Prints each XML file's elements as Python's ElementTree reads them, one line per element:
depth, name, "@name=value" per attribute, "#text" (the text before the first child, stripped of
blanks and line breaks). Characters outside printable ASCII and the marks \\ @ # = and blank
are written as \\uXXXX (UTF-16 units). Each file's lines follow a line "== PATH"."""
import sys
import xml.etree.ElementTree as ET


def esc(text):
    out = []
    data = text.encode("utf-16-le")
    for i in range(0, len(data), 2):
        unit = int.from_bytes(data[i:i + 2], "little")
        ch = chr(unit) if unit < 0xD800 or unit > 0xDFFF else None
        if ch is not None and 0x21 <= unit <= 0x7E and ch not in "\\@#=":
            out.append(ch)
        else:
            out.append("\\u%04X" % unit)
    return "".join(out)


def dump(element, depth, lines):
    line = f"{depth} {esc(element.tag)}"
    for name, value in element.attrib.items():
        line += f" @{esc(name)}={esc(value)}"
    line += " #" + esc((element.text or "").strip(" \t\r\n"))
    lines.append(line)
    for child in element:
        dump(child, depth + 1, lines)


for path in sys.argv[1:]:
    print("== " + path)
    lines = []
    dump(ET.parse(path).getroot(), 0, lines)
    print("\n".join(lines))
