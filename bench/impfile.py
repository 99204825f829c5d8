"""Reads an import file into the commands it runs, for the bench's peers.

    import impfile
    commands = impfile.commands(text)   # text: the file decoded as Windows-1252

The import file is read by the converter's rules: fields separated by commas and
line ends, a command is a letter and a bitmap number, `;` drops the rest of its
line (and the whole next line when the comment held no comma), anything else is
skipped. Only what an import file for Winamp skins does is read: R into the
source bitmap, W and Z on bitmaps 0 and 1, Z at places and sizes of no negative
number. Anything else raises Untranslatable, rather than giving a comparison of
different work.

Each command is a tuple, in the order of the file:
    ("R", name)                          load the skin's file into bitmap 2
    ("W", bitmap, width, height)         resize bitmap 0 or 1
    ("Z", bitmap, sx, sy, w, h, dx, dy)  copy from bitmap 2's picture
"""

import math

# The bitmaps a converter window starts with: size and background colour
# (none for the source, which only a loaded picture fills).
STARTING = [((275, 348), (255, 0, 0)), ((275, 116), (255, 255, 0)), ((101, 72), None)]

# The largest side a canvas takes; a W outside 1 to this leaves that side.
MAX_SIDE = 16384


class Untranslatable(Exception):
    """The import file does something the peers do not do."""


def read(path):
    with open(path, encoding="cp1252") as f:
        return f.read()


def fields(text):
    """Gives (next_field, drop_line): next_field() is (field, ended_at_line_end)
    or None at the end; drop_line() throws away the rest of the current line.

    A cursor over a list of lines, so that the comment rule, which throws away
    the rest of a line or the whole next one, can move it."""
    lines = text.replace("\r\n", "\n").split("\n")
    state = {"line": 0, "col": 0}

    def drop_line():
        # The rest of the current line: the cursor moves to the next line start.
        state["line"] += 1
        state["col"] = 0

    def next_field():
        while state["line"] < len(lines):
            line = lines[state["line"]]
            col = state["col"]
            while col < len(line) and line[col] in " \t":
                col += 1
            if col < len(line) and line[col] == '"':
                end = line.find('"', col + 1)
                if end < 0:
                    raise Untranslatable("quoted fields across lines are not translated")
                value = line[col + 1:end]
                col = end + 1
                comma = line.find(",", col)
                at_end = comma < 0
            else:
                comma = line.find(",", col)
                at_end = comma < 0
                value = (line[col:] if at_end else line[col:comma]).rstrip(" \t")
            if at_end:
                state["line"] += 1
                state["col"] = 0
            else:
                state["col"] = comma + 1
            return value, at_end
        return None

    return next_field, drop_line


def number(text, what):
    text = text.strip()
    if text == "":
        return 0
    try:
        value = float(text)
    except ValueError:
        if text[:2].upper() == "&H":
            return int(text[2:], 16)
        if text[:2].upper() == "&O":
            return int(text[2:], 8)
        raise Untranslatable(f"{what}: not a number: {text!r}")
    # Halves away from zero, as the canvas rounds.
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def commands(text):
    next_field, drop_line = fields(text)
    done = []
    loaded = False
    while True:
        got = next_field()
        if got is None:
            break
        field, _ = got
        if field.strip() == "":
            continue
        letter = field[0]
        index = number(field[1:], field) if letter in "RWZ" else None
        if letter == ";":
            # The rest of the line from here: after a comma that is the rest of
            # the comment's own line; without one the comment field already took
            # its line end, and the whole next line goes.
            drop_line()
            continue
        if letter == "R":
            name = next_field()[0]
            if index != 2:
                raise Untranslatable(f"R{index}: only loads into the source bitmap are translated")
            done.append(("R", name))
            loaded = True
        elif letter == "W":
            width = number(next_field()[0], field)
            height = number(next_field()[0], field)
            if index not in (0, 1):
                raise Untranslatable(f"W{index}: only bitmaps 0 and 1 are translated")
            done.append(("W", index, width, height))
        elif letter == "Z":
            v = [number(next_field()[0], field) for _ in range(6)]
            if index not in (0, 1):
                raise Untranslatable(f"Z{index}: only bitmaps 0 and 1 are translated")
            if not loaded:
                raise Untranslatable("a Z before any R is not translated")
            sx, sy, w, h, dx, dy = v
            if min(sx, sy, dx, dy) < 0 or w <= 0 or h <= 0:
                raise Untranslatable(f"{field}: negative places and empty rectangles are not translated")
            done.append(("Z", index, sx, sy, w, h, dx, dy))
    return done


def resized(size, width, height):
    """The size a W gives a bitmap of `size`: each side on its own, one out of
    range left as it was."""
    return (width if 1 <= width <= MAX_SIDE else size[0],
            height if 1 <= height <= MAX_SIDE else size[1])


def main():
    """impfile.py IMPORT_FILE: the commands one a line, their fields separated
    by spaces (an R's name last, as it may hold spaces), for bench/c-batch."""
    import sys
    if len(sys.argv) != 2:
        sys.exit("usage: impfile.py IMPORT_FILE")
    try:
        done = commands(read(sys.argv[1]))
    except Untranslatable as e:
        sys.exit(f"impfile.py: {e}")
    for command in done:
        print(" ".join(str(v) for v in command))


if __name__ == "__main__":
    main()
