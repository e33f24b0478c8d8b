#!/usr/bin/env python3
"""The web page of a report as a real browser shows it (Debian's chromium, headless).

Checks the example BBS's colour page and a page of hostile names: the page's text is the
report's text as the terminal view shows it without colour, no element on the page came
from the data, the page's own policy admits its style, and the screenshot's cells have
the PC palette's colours, cell for cell as in the picture of the colour report.
Usage: browser_test.py BINARY_DIR SOURCE_DIR [SCREENSHOT_OUT]
(BINARY_DIR holds the built marfin and marfin-view.)
"""
import base64
import hashlib
import html.parser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
BLUE, BRIGHT_BLUE, BRIGHT_CYAN, BRIGHT_YELLOW = 1, 9, 11, 14
WINDOW = (840, 1000)  # wide and tall enough for the example report at 16 px rows
ROW_PIXELS = 16

# What marfin-view writes, in document order; every later element is a span.
PAGE_ELEMENTS = ["html", "head", "meta", "meta", "meta", "title", "style", "body", "main", "pre"]
SPAN_CLASS = re.compile(r"^(f\d{1,2})?( ?b\d{1,2})?( ?k)?$")

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


# A BBS whose system, network and conference names try to become markup on the page, or
# hold control sequences a terminal would act on and bytes of the control range.
HOSTILE_SYSTEM = b"<title>x</title> & \"BBS\""
HOSTILE_NETWORK = b"</pre><b>Net</b>"
HOSTILE_CONFERENCES = [
    b"<script>alert(1)</script>",
    b"<img src=x onerror=al()>",
    b"</pre><h1>not heading",
    b"<!-- a comment -->",
    b"&amp; &lt; \"q\" 'single'",
    b"<style>*{color:red}",
    b"x\x1b]0;owned\x07\x1b[6n\x1b[?1049h",
    b"\x01\x7f \xb3\xc4\xda \xe1 glyphs",
]


def hostile_report(marfin, work):
    """The colour report of a run of marfin on the hostile BBS."""
    bbs = os.path.join(work, "bbs")
    os.makedirs(bbs)
    records = b""
    for name in HOSTILE_CONFERENCES:
        record = bytearray(256)
        record[2:4] = (1).to_bytes(2, "little")
        record[20:20 + len(name)] = name
        record[61:61 + len(HOSTILE_NETWORK)] = HOSTILE_NETWORK
        records += bytes(record)
    with open(os.path.join(bbs, "MCONF.DAT"), "wb") as f:
        f.write(records)
    with open(os.path.join(bbs, "SYSDAT1.DAT"), "wb") as f:
        f.write(HOSTILE_SYSTEM.ljust(256, b"\0"))
    lines = [b"QWK mail import report", b"", b"", b"", b"Conf#", b"-----"]
    for number, name in enumerate(HOSTILE_CONFERENCES, 1):
        lines.append(b"%5d   03:00   " % number + name.ljust(41) + b"%6d" % number)
    with open(os.path.join(bbs, "QWKIMP.LOG"), "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))
    with open(os.path.join(work, "HOSTILE.CFG"), "wb") as f:
        f.write(b"bbs/\r\nbbs/\r\nbbs/QWKIMP.LOG\r\nHOSTILE\r\n")
    run = subprocess.run([marfin, "HOSTILE.CFG"], cwd=work, capture_output=True)
    if run.returncode != 0:
        raise SystemExit("FAIL: marfin on the hostile BBS: %s" % run.stderr.decode(errors="replace"))
    return os.path.join(work, "HOSTILE.ANS")


class Page(html.parser.HTMLParser):
    """The elements of a page and the text of its 80-column block."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements, self.attributes, self.block, self.style = [], [], "", ""
        self.policy = None
        self._in = []

    def handle_starttag(self, tag, attrs):
        self.elements.append(tag)
        self.attributes.append((tag, attrs))
        if tag == "meta" and ("http-equiv", "Content-Security-Policy") in attrs:
            self.policy = dict(attrs).get("content")
        self._in.append(tag)

    def handle_endtag(self, tag):
        if tag in self._in:
            while self._in.pop() != tag:
                pass

    def handle_data(self, data):
        if "pre" in self._in:
            self.block += data
        if self._in and self._in[-1] == "style":
            self.style += data


def chromium_command(profile):
    browser = shutil.which("chromium")
    if browser is None:
        print("FAIL: chromium is not installed (the browser test needs Debian's chromium)")
        sys.exit(1)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
               "--force-prefers-reduced-motion", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
    return command


def run_chromium(work, args, url):
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    result = subprocess.run(chromium_command(profile) + args + [url], capture_output=True,
                            timeout=120)
    if result.returncode != 0:
        print(result.stderr.decode(errors="replace")[-2000:])
        raise SystemExit("FAIL: chromium exited with %d" % result.returncode)
    return result.stdout.decode("utf-8")


def terminal_text(viewer, report):
    """The terminal view of the report without its control sequences, from the last clear."""
    shown = subprocess.run([viewer, report], capture_output=True, check=True).stdout.decode()
    shown = shown.split("\x1b[H\x1b[2J")[-1]
    return re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", shown)


def check_page(viewer, work, report, name):
    page_path = os.path.join(work, name + ".html")
    subprocess.run([viewer, "--html", report, "-o", page_path], check=True)
    dom = run_chromium(work, ["--dump-dom"], "file://" + page_path)
    page = Page()
    page.feed(dom)
    check(page.elements[: len(PAGE_ELEMENTS)] == PAGE_ELEMENTS
          and set(page.elements[len(PAGE_ELEMENTS):]) <= {"span"},
          "%s: the browser built only marfin-view's own elements (got %s)"
          % (name, sorted(set(page.elements))))
    for tag, attrs in page.attributes:
        if tag == "span":
            check(len(attrs) == 1 and attrs[0][0] == "class" and SPAN_CLASS.match(attrs[0][1]),
                  "%s: a span has only its colour class (got %s)" % (name, attrs))
    expected = terminal_text(viewer, report)
    check(page.block == expected,
          "%s: the page's text is the terminal view's text\n--- page\n%s\n--- terminal\n%s"
          % (name, page.block, expected))
    digest = base64.b64encode(hashlib.sha256(page.style.encode()).digest()).decode()
    check(page.policy is not None and "'sha256-%s'" % digest in page.policy,
          "%s: the page's policy admits its style (its hash is sha256-%s)" % (name, digest))
    return page_path, page.block


def read_png(path):
    """The pixels of a PNG as rows of (r, g, b); 8-bit truecolour or indexed colour."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {2: 3, 6: 4, 3: 1}[colour]
    bits = channels * depth
    stride, step = (width * bits + 7) // 8, max(1, bits // 8)
    raw, rows, previous = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if colour == 3:
            per_byte = 8 // depth
            indices = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                       for x in range(width)]
            rows.append([palette[i] for i in indices])
        else:
            rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
    return rows


class Cells:
    """A screenshot read as the 80-column grid of the black block."""

    def __init__(self, pixels, columns=80):
        blacks = [(x, y) for y, row in enumerate(pixels) for x, p in enumerate(row) if p == (0, 0, 0)]
        self.left = min(x for x, _ in blacks)
        self.top = min(y for _, y in blacks)
        self.width = (max(x for x, _ in blacks) + 1 - self.left) / columns
        self.bottom = max(y for _, y in blacks) + 1
        self.pixels = pixels

    def cell(self, row, column):
        """The pixels of a cell, less a margin: a box glyph reaches into its neighbours."""
        x0 = self.left + round(column * self.width) + 1
        x1 = self.left + round((column + 1) * self.width) - 1
        y0 = self.top + row * ROW_PIXELS
        return [p for line in self.pixels[y0 + 2:y0 + ROW_PIXELS - 2] for p in line[x0:x1]]

    def ink(self, row, column):
        """The cell's glyph colour: of the palette colours its pixels show, the brightest
        (the edges of a glyph blend it with the black background), or None."""
        shown = {NEAREST.setdefault(p, nearest(p)) for p in self.cell(row, column)}
        shown.discard(None)
        return max(shown, key=lambda i: sum(PALETTE[i])) if shown else None


NEAREST = {}


def nearest(pixel):
    """The palette colour (not black) a pixel has, give or take a little, or None."""
    for index, colour in enumerate(PALETTE[1:], 1):
        if max(abs(a - b) for a, b in zip(pixel, colour)) <= 24:
            return index
    return None


def find(text, needle, occurrence=0):
    """(row, column) of a text on the page."""
    for row, line in enumerate(text.split("\n")):
        column = line.find(needle)
        if column >= 0:
            if occurrence == 0:
                return row, column
            occurrence -= 1
    raise SystemExit("FAIL: %r is not on the page" % needle)


def check_pixels(shot, text, picture):
    cells = Cells(read_png(shot))
    rows = text.split("\n")
    check(cells.bottom - cells.top >= (len(rows) - 1) * ROW_PIXELS,
          "the black block holds every row")
    # A count of the Local box, bright cyan (bold from the headings before it).
    row, column = find(text, "118")
    check(cells.ink(row, column) == BRIGHT_CYAN, "the count 118 is bright cyan")
    # The title box before any bold is blue; the network boxes after it bright blue.
    row, column = find(text, "\u2500")
    check(cells.ink(row, column + 5) == BLUE, "the title box line is blue #0000AA")
    row, column = find(text, "\u2500", 3)
    check(cells.ink(row, column + 5) == BRIGHT_BLUE, "a network box line is bright blue")
    row, column = find(text, "Msgs")
    check(cells.ink(row, column) == BRIGHT_YELLOW, "a column heading is bright yellow")
    check(set(cells.cell(0, 0) + cells.cell(0, 40)) == {(0, 0, 0)},
          "an empty cell is the black background")
    # The picture of the colour report (8 by 16 pixel cells): every cell that has ink in
    # both pictures has the same colour, and hardly any has ink in one only.
    reference = read_png(picture)
    ref_cells = Cells(reference)
    same = differ = one_only = 0
    for row in range(len(reference) // ROW_PIXELS):
        for column in range(80):
            a, b = cells.ink(row, column), ref_cells.ink(row, column)
            if a is not None and b is not None:
                same += a == b
                differ += a != b
                if a != b:
                    print("cell %d,%d: page colour %d, picture colour %d" % (row, column, a, b))
            elif (a is None) != (b is None):
                one_only += 1
    print("cells with the same colour as the picture: %d, different: %d, ink in one only: %d"
          % (same, differ, one_only))
    check(same > 1500 and differ == 0 and one_only <= same // 100,
          "the page looks like the picture of the colour report")


def main():
    binaries, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    viewer, marfin = os.path.join(binaries, "marfin-view"), os.path.join(binaries, "marfin")
    shot_out = sys.argv[3] if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as work:
        example = os.path.join(source, "tests/data/example/NEWMAIL.ANS")
        page, text = check_page(viewer, work, example, "example")
        hostile = hostile_report(marfin, work)
        _, hostile_text = check_page(viewer, work, hostile, "hostile")
        for name in HOSTILE_CONFERENCES[:6] + [HOSTILE_NETWORK, HOSTILE_SYSTEM]:
            check(name.decode() in hostile_text, "hostile: %r is text on the page" % name)
        shot = os.path.join(work, "example.png")
        run_chromium(work, ["--screenshot=" + shot, "--window-size=%d,%d" % WINDOW],
                     "file://" + page)
        check_pixels(shot, text, os.path.join(source, "docs/colour-report.png"))
        if shot_out:
            shutil.copyfile(shot, shot_out)
    if failures:
        sys.exit(1)
    print("the browser shows both pages as the board does")


if __name__ == "__main__":
    main()
