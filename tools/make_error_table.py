#!/usr/bin/env python3
"""Writes the error table Help/Vesk.Err from resources/src/errors.txt.

    tools/make_error_table.py [source] [target]

The table: an entry starts with a line "#<number> <title>", its explanation
lines follow, and a line "=" ends it. Lines of the source that start with
";" are notes and are not copied. Written as Windows-1252 with CR LF ends.
"""
import re
import sys
from pathlib import Path

here = Path(__file__).resolve().parent.parent
src = Path(sys.argv[1]) if len(sys.argv) > 1 else here / "resources/src/errors.txt"
dst = Path(sys.argv[2]) if len(sys.argv) > 2 else here / "resources/Help/Vesk.Err"

entry = re.compile(r"^#(\d+) (\S.*)$")
key = re.compile(r"#\d+ ")

out = [
    "Vesk.Err - the error table of Corvane7 and Pagenfold14.",
    "Each entry: a line with a number sign, the error number and a blank,",
    "then its title; the explanation follows, up to a line starting with '='.",
    "",
]
entries = []
for raw in src.read_text(encoding="utf-8").splitlines():
    if raw.startswith(";"):
        continue
    m = entry.match(raw)
    if m:
        entries.append((int(m.group(1)), m.group(2).strip(), []))
    elif entries:
        if key.search(raw):
            sys.exit(f"{src}: explanation of entry {entries[-1][0]} holds an entry key: {raw!r}")
        entries[-1][2].append(raw.rstrip())
    elif raw.strip():
        sys.exit(f"{src}: text before the first entry: {raw!r}")

seen = set()
for number, title, lines in entries:
    if number in seen:
        sys.exit(f"{src}: entry {number} appears twice")
    seen.add(number)
    while lines and not lines[-1]:
        lines.pop()
    out.append(f"#{number} {title}")
    out.extend(lines)
    out.append("=" * 76)

dst.parent.mkdir(parents=True, exist_ok=True)
dst.write_bytes(("\r\n".join(out) + "\r\n").encode("cp1252"))
print(f"{dst}: {len(entries)} entries")
