#!/usr/bin/env python3
"""Checks the icon names and classic code points the QML documents use.

Each `FluentIconGlyph.<name>Glyph` and `FluentIconGlyph.fromCodePoint(0x....)`
in src/ must have an entry in FluentIconGlyph.qml, and every entry's glyph
must be in the embedded font's character map.
Usage: check_glyphs.py SOURCE_DIR
"""
import pathlib
import re
import struct
import sys


def font_code_points(path):
    data = path.read_bytes()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin1")] = (offset, length)
    offset, _ = tables["cmap"]
    points = set()
    for i in range(struct.unpack(">H", data[offset + 2:offset + 4])[0]):
        _, _, sub = struct.unpack(">HHI", data[offset + 4 + 8 * i:offset + 12 + 8 * i])
        start = offset + sub
        if struct.unpack(">H", data[start:start + 2])[0] != 12:
            continue
        for g in range(struct.unpack(">I", data[start + 12:start + 16])[0]):
            first, last, _ = struct.unpack(">III", data[start + 16 + 12 * g:start + 28 + 12 * g])
            points.update(range(first, last + 1))
    return points


def main():
    root = pathlib.Path(sys.argv[1])
    mapping = (root / "src/VarelGroupControl/FluentIconGlyph.qml").read_text(encoding="utf-8")
    glyphs = {m.group(1): int(m.group(2), 16)
              for m in re.finditer(r'property string (\w+Glyph): "\\u([0-9a-fA-F]{4})"', mapping)}
    classic = {int(m.group(1), 16): m.group(2) for m in re.finditer(r'(0x[0-9A-Fa-f]{4}): "(\w+)"', mapping)}
    font = font_code_points(next((root / "src/qml/font").glob("*.ttf")))

    problems = []
    for name, point in sorted(glyphs.items()):
        if point not in font:
            problems.append(f"FluentIconGlyph.{name}: U+{point:04X} is not in the font")
    for point, name in sorted(classic.items()):
        if name not in glyphs:
            problems.append(f"classic 0x{point:04X} names {name}, which has no glyph")
    for path in sorted(list(root.glob("src/**/*.qml")) + list(root.glob("src/**/*.js"))):
        text = path.read_text(encoding="utf-8")
        where = path.relative_to(root)
        for name in set(re.findall(r"FluentIconGlyph\.(\w+Glyph)\b", text)):
            if name not in glyphs:
                problems.append(f"{where}: FluentIconGlyph.{name} does not exist")
        for point in set(re.findall(r"fromCodePoint\((0x[0-9A-Fa-f]+)\)", text)):
            if int(point, 16) not in classic:
                problems.append(f"{where}: classic code point {point} has no entry")
    for line in problems:
        print(line)
    print(f"{len(glyphs)} glyphs, {len(classic)} classic code points, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
