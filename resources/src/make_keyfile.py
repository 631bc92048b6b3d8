#!/usr/bin/env python3
"""Writes resources/System/Corvane.Key from keywords.txt.

Each keyword line names a pattern of the shipped pattern library by its name;
the number comes from tools/libgen/patterns.txt.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")

def pattern_numbers():
    numbers = {}
    with open(os.path.join(ROOT, "tools", "libgen", "patterns.txt"), encoding="utf-8") as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == "pattern":
                numbers[parts[2].strip().lower()] = int(parts[1])
    return numbers

def colour(text):
    r, g, b = (int(v) for v in text.split(","))
    return r | (g << 8) | (b << 16)

def main():
    numbers = pattern_numbers()
    lines = ["<KEY99>"]
    with open(os.path.join(HERE, "keywords.txt"), encoding="utf-8") as f:
        for raw in f:
            raw = raw.strip()
            if not raw or raw.startswith("#"):
                continue
            keyword, pattern, bg, fg = (p.strip() for p in raw.split("|"))
            number = numbers[pattern.lower()]
            lines.append("%s\t%d/3.00/%d/%d/100/Y/0/1.00" % (keyword, number, colour(bg), colour(fg)))
    with open(os.path.join(ROOT, "resources", "System", "Corvane.Key"), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))

if __name__ == "__main__":
    main()
