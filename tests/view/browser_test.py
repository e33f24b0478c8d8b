#!/usr/bin/env python3
"""The web page of a report as a real browser shows it (Debian's chromium, headless).

Checks the example BBS's colour page and a page of hostile names: the page's text is the
report's text as the terminal view shows it without colour, no element on the page came
from the data, the page's own policy admits its styles, and the screenshot's cells have
the PC palette's colours, cell for cell as in the picture of the colour report. Then the
page with a generated history below the bulletin: only marfin-view's own elements and
attributes, hostile names as text in every history section, the chart's bars in the
palette's colours where the chart puts them, and at a phone's 390 px all 80 columns of
the bulletin on screen. At widths of 320, 390, 1280 and 1920 px nothing of these pages,
nor of a board whose tables are wider than any screen, is cut off: an element whose
content is wider than its box scrolls, with a scrollbar.
Usage: browser_test.py BINARY_DIR SOURCE_DIR HISTORY_SAMPLE [PICTURES_DIR]
(BINARY_DIR holds the built marfin and marfin-view, HISTORY_SAMPLE is the program that
generates the sample history; PICTURES_DIR receives web-bulletin.png and web-history.png.)
"""
import base64
import hashlib
import html
import html.parser
import json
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
# A page with history has the history's style too, and after the block only these
# elements and attributes.
HISTORY_PAGE_ELEMENTS = ["html", "head", "meta", "meta", "meta", "title", "style", "style",
                         "body", "main", "pre"]
HISTORY_ELEMENTS = {"section", "h2", "h3", "p", "ul", "li", "strong", "figure", "figcaption",
                    "svg", "g", "line", "text", "rect", "title", "span", "div", "table",
                    "caption", "thead", "tbody", "tfoot", "tr", "th", "td"}
HISTORY_ATTRIBUTES = {"id", "class", "scope", "colspan", "viewbox", "role", "aria-label",
                      "font-family", "font-size", "fill", "stroke", "stroke-width", "text-anchor",
                      "x", "y", "x1", "x2", "y1", "y2", "width", "height", "transform"}
SECTIONS = ["silent-feeds", "history", "months", "unlisted-mail", "top-conferences",
            "busiest-days", "dormant"]
HISTORY_LAST_DAY = "2026-12-23"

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
    """The elements of a page, the text of its 80-column block and of each section, its
    style sheets and the chart's bars."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements, self.attributes, self.block, self.styles = [], [], "", []
        self.sections, self.rects = {}, []
        self.policy = None
        self._in, self._section = [], None

    def handle_starttag(self, tag, attrs):
        self.elements.append(tag)
        self.attributes.append((tag, attrs))
        if tag == "meta" and ("http-equiv", "Content-Security-Policy") in attrs:
            self.policy = dict(attrs).get("content")
        if tag == "style":
            self.styles.append("")
        if tag == "section":
            self._section = dict(attrs).get("id")
            self.sections[self._section] = ""
        if tag == "rect":
            self.rects.append(dict(attrs))
        if tag not in ("line", "meta"):  # void in the dump, or closed by "/>" in the SVG
            self._in.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if tag == "section":
            self._section = None
        if tag in self._in:
            while self._in.pop() != tag:
                pass

    def handle_data(self, data):
        if "pre" in self._in:
            self.block += data
        if self._in and self._in[-1] == "style":
            self.styles[-1] += data
        if self._section:
            self.sections[self._section] += data


def chromium_command(profile, scrollbars=False):
    browser = shutil.which("chromium")
    if browser is None:
        print("FAIL: chromium is not installed (the browser test needs Debian's chromium)")
        sys.exit(1)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--force-device-scale-factor=1",
               "--force-prefers-reduced-motion", "--user-data-dir=" + profile]
    if not scrollbars:
        command.append("--hide-scrollbars")
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
    return command


def run_chromium(work, args, url, scrollbars=False):
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    result = subprocess.run(chromium_command(profile, scrollbars) + args + [url],
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        print(result.stderr.decode(errors="replace")[-2000:])
        raise SystemExit("FAIL: chromium exited with %d" % result.returncode)
    return result.stdout.decode("utf-8")


def terminal_text(viewer, report):
    """The terminal view of the report without its control sequences, from the last clear."""
    shown = subprocess.run([viewer, report], capture_output=True, check=True).stdout.decode()
    shown = shown.split("\x1b[H\x1b[2J")[-1]
    return re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", shown)


def check_policy(page, name):
    """Each style sheet's hash is in the page's policy, and the policy admits no more."""
    hashes = ["'sha256-%s'" % base64.b64encode(hashlib.sha256(style.encode()).digest()).decode()
              for style in page.styles]
    for where, digest in zip(["kBulletinHash", "kHistoryHash"], hashes):
        check(page.policy is not None and digest in page.policy,
              "%s: the page's policy admits its style (put %s into %s in src/view/page_style.cpp)"
              % (name, digest, where))
    check(page.policy is not None and page.policy.count("'sha256-") == len(hashes),
          "%s: the policy admits only the page's own styles" % name)


def check_page(viewer, work, report, name, history=None):
    page_path = os.path.join(work, name + ".html")
    command = [viewer, "--html", report, "-o", page_path]
    if history:
        command += ["--history", history, "--as-of", HISTORY_LAST_DAY]
    subprocess.run(command, check=True)
    dom = run_chromium(work, ["--dump-dom"], "file://" + page_path)
    page = Page()
    page.feed(dom)
    head = HISTORY_PAGE_ELEMENTS if history else PAGE_ELEMENTS
    block_end = len(head) + page.elements[len(head):].count("span")
    if history:
        block_end = page.elements.index("section")
    check(page.elements[: len(head)] == head
          and set(page.elements[len(head):block_end]) <= {"span"}
          and set(page.elements[block_end:]) <= (HISTORY_ELEMENTS if history else set()),
          "%s: the browser built only marfin-view's own elements (got %s)"
          % (name, sorted(set(page.elements))))
    for index, (tag, attrs) in enumerate(page.attributes):
        if tag == "span" and index < block_end:
            check(len(attrs) == 1 and attrs[0][0] == "class" and SPAN_CLASS.match(attrs[0][1]),
                  "%s: a span has only its colour class (got %s)" % (name, attrs))
        if index >= block_end:
            check({a for a, _ in attrs} <= HISTORY_ATTRIBUTES,
                  "%s: a %s has only marfin-view's attributes (got %s)" % (name, tag, attrs))
    expected = terminal_text(viewer, report)
    check(page.block == expected,
          "%s: the page's text is the terminal view's text\n--- page\n%s\n--- terminal\n%s"
          % (name, page.block, expected))
    check_policy(page, name)
    return page_path, page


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


def sample_history(sample, work, name, days, hostile=False):
    path = os.path.join(work, name + ".db")
    subprocess.run([sample, path, str(days), HISTORY_LAST_DAY] + (["--hostile"] if hostile else []),
                   check=True)
    return path


# The hostile sample's names, as the page's text shows them, in the sections they are in.
HOSTILE_HISTORY_NAMES = {
    "silent-feeds": ["<script>EU</script>"],
    "history": ["</pre><b>Net</b>", "Harbor&amp;Link", "<script>EU</script>"],
    "months": ["</pre><b>Net</b>", "Harbor&amp;Link", "<script>EU</script>"],
    "unlisted-mail": ["</section><h1>not heading", "<!-- a.DAT", "&lt;Chat&gt; 'q'"],
    "top-conferences": ["<script>alert(1)</script>", "x\u2190]0;owned\u2022\u2190[6n",
                        "Tales, \"tall\" ones"],
    "dormant": ["<img src=x onerror=al()>"],
}


def check_history_names(page):
    check(list(page.sections) == SECTIONS,
          "hostile history: the sections in their order (got %s)" % list(page.sections))
    for section, names in HOSTILE_HISTORY_NAMES.items():
        for name in names:
            check(name in page.sections.get(section, ""),
                  "hostile history: %r is text in section %s" % (name, section))


def screenshot(work, page, width, height, name):
    shot = os.path.join(work, name + ".png")
    run_chromium(work, ["--screenshot=" + shot, "--window-size=%d,%d" % (width, height)],
                 "file://" + page)
    return read_png(shot)


# The chart's frame in its own units (src/view/mail_chart.cpp): the first bar's left edge,
# the last one's right edge and the base line the bars stand on.
CHART_FIRST_BAR, CHART_LAST_BAR_END, CHART_BASE = 66.0, 686.0, 244.0


def runs_of(row, colours):
    """The runs of pixels of the colours in a row of pixels, as (first, last) pairs."""
    runs, start = [], None
    for x, p in enumerate(row + [None]):
        if p in colours and start is None:
            start = x
        elif p not in colours and start is not None:
            runs.append((start, x - 1))
            start = None
    return runs


def fill_colour(rect):
    """A bar's fill, "#5f5", as (r, g, b)."""
    return tuple(int(rect["fill"][i] * 2, 16) for i in (1, 2, 3))


def check_chart_pixels(pixels, page):
    """Finds the chart's bars by their rows (only a row through the bars holds a run of
    bar colours as wide as a bar for most of the 30 days: the frames' and rules' rows are
    one long run, a row of coloured text only runs of a glyph's strokes),
    maps the chart's units to pixels from the bars' outer edges and the base line, and
    checks the pixel in the middle of every bar's piece."""
    bands = {fill_colour(rect) for rect in page.rects}
    rows = [y for y, row in enumerate(pixels)
            if sum(last - first >= 8 for first, last in runs_of(row, bands)) >= 25]
    check(bool(rows), "history: the chart's bars are on screen")
    if not rows:
        return
    bottom = max(rows) + 1
    bars = [(first, last) for first, last in runs_of(pixels[bottom - 2], bands) if last - first >= 8]
    left, right = bars[0][0], bars[-1][1] + 1
    scale = (right - left) / (CHART_LAST_BAR_END - CHART_FIRST_BAR)
    checked = wrong = 0
    for rect in page.rects:
        x, y = float(rect["x"]), float(rect["y"])
        w, h = float(rect["width"]), float(rect["height"])
        if h * scale < 4:
            continue  # too thin to have a pixel of its own colour
        px = round(left + (x + w / 2 - CHART_FIRST_BAR) * scale)
        py = round(bottom - (CHART_BASE - (y + h / 2)) * scale)
        expected = fill_colour(rect)
        checked += 1
        if pixels[py][px] != expected:
            wrong += 1
            print("bar %s: pixel %d,%d is %s, not %s" % (rect["fill"], px, py, pixels[py][px],
                                                         rect["fill"]))
    print("bar pieces checked at their middle pixel: %d, of another colour: %d" % (checked, wrong))
    check(checked > 100 and wrong == 0, "history: every bar's piece in its palette colour")
    check({PALETTE.index(fill_colour(rect)) for rect in page.rects} == {9, 10, 11, 12, 13},
          "history: the sample's five networks in the first five band colours")


def eighty_column_report(example, work):
    """The example report with one line more: 80 full blocks in bright white."""
    with open(example, "rb") as f:
        report = f.read()
    line = b"\x1b[1;37m" + b"\xdb" * 80 + b"\r\n"
    at = report.rindex(b"@PAUSE@")
    path = os.path.join(work, "EIGHTY.ANS")
    with open(path, "wb") as f:
        f.write(report[:at] + line + report[at:])
    return path


def check_phone(pixels):
    """At 390 px the 80 blocks make one white bar (its glyphs' edges blend where a column
    ends within a pixel): all of it on screen, as far from either edge, so that nothing of
    the block is cut off or scrolls."""
    light = {p for row in pixels for p in row if min(p) >= 128}
    runs = []
    for row in pixels:
        for first, last in runs_of(row, light):
            runs.append((last + 1 - first, first, last))
    width, left, right = max(runs)
    print("at 390 px: the 80 columns from pixel %d to %d (%.2f px a column)"
          % (left, right, width / 80))
    check(width > 300 and left >= 1 and right <= 388 and abs(left - (389 - right)) <= 2,
          "phone: all 80 columns of the bulletin are on screen, none cut off at either edge")


# Measures a page laid out at a window's width, in a frame of exactly that width (a
# headless window is never narrower than 500 px): every element whose content is wider
# than its box must scroll, with a scrollbar that takes room of its own, and the page
# itself must not be wider than the window. The page's policy admits no script, so the
# frame holds a copy without it; the measuring script is the outer page's.
MEASURE_SCRIPT = r"""
window.addEventListener("load", function () {
  var frame = document.getElementById("page").contentWindow, doc = frame.document;
  function named(el) {
    var name = el.tagName.toLowerCase() + (el.className ? "." + el.className : "");
    var section = el.closest("section");
    if (section && section !== el) name = "section#" + section.id + " " + name;
    return name + " '" + (el.textContent || "").trim().slice(0, 30).replace(/\s+/g, " ") + "'";
  }
  var found = {faults: [], scrolls: []};
  var root = doc.documentElement;
  if (root.scrollWidth > root.clientWidth)
    found.faults.push("the page is " + root.scrollWidth + " px wide in " + root.clientWidth + " px");
  var all = doc.querySelectorAll("body, body *");
  for (var i = 0; i < all.length; i++) {
    var el = all[i], style = frame.getComputedStyle(el);
    if (el instanceof frame.SVGElement && el.tagName !== "svg") continue;
    if (style.display === "inline" || style.display === "none") continue;
    if (el.scrollWidth <= el.clientWidth) continue;
    var what = named(el) + ": " + el.scrollWidth + " px of content in " + el.clientWidth + " px";
    if (style.overflowX !== "auto" && style.overflowX !== "scroll") {
      found.faults.push(what + ", overflow " + style.overflowX);
      continue;
    }
    var bar = el.offsetHeight - el.clientHeight - parseFloat(style.borderTopWidth) -
              parseFloat(style.borderBottomWidth);
    if (bar <= 0) found.faults.push(what + ", scrolling without a scrollbar");
    else found.scrolls.push(named(el));
  }
  var pre = doc.querySelector("pre"), box = pre.getBoundingClientRect();
  var probe = doc.createElement("div");
  probe.style.cssText = "position:absolute;width:80ch;font:" + frame.getComputedStyle(pre).font;
  doc.body.appendChild(probe);
  found.block = {left: box.left, right: box.right, width: pre.clientWidth,
                 content: pre.scrollWidth, eighty: probe.getBoundingClientRect().width};
  probe.remove();
  var out = document.createElement("pre");
  out.id = "measured";
  out.textContent = JSON.stringify(found);
  document.body.appendChild(out);
});
"""

LAYOUT_WIDTHS = [320, 390, 1280, 1920]


def measure_layout(work, page_path, width):
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n', "", page)
    outer = os.path.join(work, "measure-%d-%s" % (width, os.path.basename(page_path)))
    with open(outer, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"></head>'
                '<body style="margin:0"><iframe id="page" style="border:0;display:block" '
                'width="%d" height="30000" srcdoc="%s"></iframe><script>%s</script></body></html>'
                % (width, html.escape(page, quote=True), MEASURE_SCRIPT))
    dom = run_chromium(work, ["--dump-dom", "--window-size=%d,1000" % max(width + 40, 800),
                              "--virtual-time-budget=5000"], "file://" + outer, scrollbars=True)
    found = re.search(r'<pre id="measured">(.*?)</pre>', dom, re.S)
    if not found:
        raise SystemExit("FAIL: the layout of %s at %d px could not be measured" % (page_path, width))
    return json.loads(html.unescape(found.group(1)))


def check_layout(work, page_path, name, scrolls_at=None):
    """At each width nothing of the page is cut off: content wider than its box scrolls
    with a scrollbar, and the bulletin's block shows its 80 columns whole and on screen.
    scrolls_at: {width: sections} where some table is expected to scroll, and nowhere else
    (so that the scrolling is seen to work, and a table that fits is seen not to scroll)."""
    for width in LAYOUT_WIDTHS:
        found = measure_layout(work, page_path, width)
        where = "%s at %d px" % (name, width)
        for fault in found["faults"]:
            check(False, "%s: nothing is cut off (%s)" % (where, fault))
        block = found["block"]
        check(block["content"] <= block["width"] and abs(block["width"] - block["eighty"]) <= 1
              and block["left"] >= 0 and block["right"] <= width,
              "%s: the bulletin's block shows its 80 columns whole and on screen (%s)"
              % (where, block))
        if scrolls_at is not None:
            sections = sorted({s.split(" ")[0] for s in found["scrolls"]})
            check(sections == scrolls_at.get(width, []),
                  "%s: the tables that scroll are those of %s (got %s)"
                  % (where, scrolls_at.get(width, []), found["scrolls"]))
        print("%s: %d scrolling, no fault" % (where, len(found["scrolls"])))


def wide_board_page(viewer, marfin, work):
    """The web page of a board whose 12 networks have long names, all with mail: the day
    table is wider than any screen, the others fit once their names wrap."""
    board = os.path.join(work, "wide")
    os.makedirs(os.path.join(board, "bbs"))
    networks = ["Northern Lakes Amateur Radio Net %02d" % n for n in range(1, 13)]
    conferences = [("Lake Shore Club Conf %02d-%d" % (n, c), network)
                   for n, network in enumerate(networks, 1) for c in range(3)]
    records = b""
    for name, network in conferences:
        record = bytearray(256)
        record[2:4] = (1).to_bytes(2, "little")
        record[20:20 + len(name)] = name.encode()
        record[61:61 + len(network)] = network.encode()
        records += bytes(record)
    lines = [b"QWK mail import report", b"", b"", b"", b"Conf#", b"-----"]
    for number, (name, _) in enumerate(conferences, 1):
        lines.append(b"%5d   03:00   " % number + name.encode().ljust(41) + b"%6d" % (3600 + number))
    files = {"bbs/MCONF.DAT": records, "bbs/SYSDAT1.DAT": b"Wide Board BBS".ljust(256, b"\0"),
             "bbs/QWKIMP.LOG": b"".join(line + b"\r\n" for line in lines),
             "WIDE.CFG": b"bbs/\r\nbbs/\r\nbbs/QWKIMP.LOG\r\nWIDE\r\n"}
    for name, data in files.items():
        with open(os.path.join(board, name), "wb") as f:
            f.write(data)
    run = subprocess.run([marfin, "--history", "wide.db", "WIDE.CFG"], cwd=board,
                         capture_output=True)
    if run.returncode != 0:
        raise SystemExit("FAIL: marfin on the wide board: %s" % run.stderr.decode(errors="replace"))
    page = os.path.join(work, "wide.html")
    subprocess.run([viewer, "--html", os.path.join(board, "WIDE.ANS"), "--history",
                    os.path.join(board, "wide.db"), "-o", page], check=True)
    return page


def check_history(viewer, marfin, sample, work, example):
    """The page with history, hostile, as the board's sysop has it and of a board too wide
    for any screen; returns the page and its screenshot's pixels, cut below the page's
    end."""
    history = sample_history(sample, work, "history", 60)
    hostile = sample_history(sample, work, "hostile-history", 120, hostile=True)
    hostile_path, hostile_page = check_page(viewer, work, example, "hostile-history", hostile)
    check_history_names(hostile_page)
    check_layout(work, hostile_path, "hostile history")
    path, page = check_page(viewer, work, example, "history", history)
    check_layout(work, path, "history")
    # The wide board's tables of days and of months scroll at every width but the widest;
    # every other table of it fits, its names wrapped.
    check_layout(work, wide_board_page(viewer, marfin, work), "wide board",
                 {320: ["section#history", "section#months"],
                  390: ["section#history", "section#months"],
                  1280: ["section#history", "section#months"]})
    pixels = screenshot(work, path, 840, 7200, "history")
    check_chart_pixels(pixels, page)
    phone, _ = check_page(viewer, work, eighty_column_report(example, work), "phone", history)
    check_phone(screenshot(work, phone, 390, 2400, "phone"))
    background = pixels[0][0]
    end = max(y for y, row in enumerate(pixels) if any(p != background for p in row)) + 17
    check(end < len(pixels), "history: the whole page fits the screenshot")
    return pixels[:end]


def write_png(path, rows):
    """8-bit truecolour PNG of rows of (r, g, b)."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    binaries, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sample = os.path.abspath(sys.argv[3])
    viewer, marfin = os.path.join(binaries, "marfin-view"), os.path.join(binaries, "marfin")
    pictures = sys.argv[4] if len(sys.argv) > 4 else None
    with tempfile.TemporaryDirectory() as work:
        example = os.path.join(source, "tests/data/example/NEWMAIL.ANS")
        page, parsed = check_page(viewer, work, example, "example")
        hostile = hostile_report(marfin, work)
        _, hostile_page = check_page(viewer, work, hostile, "hostile")
        for name in HOSTILE_CONFERENCES[:6] + [HOSTILE_NETWORK, HOSTILE_SYSTEM]:
            check(name.decode() in hostile_page.block, "hostile: %r is text on the page" % name)
        shot = os.path.join(work, "example.png")
        run_chromium(work, ["--screenshot=" + shot, "--window-size=%d,%d" % WINDOW],
                     "file://" + page)
        check_pixels(shot, parsed.block, os.path.join(source, "docs/colour-report.png"))
        history_pixels = check_history(viewer, marfin, sample, work, example)
        if pictures:
            shutil.copyfile(shot, os.path.join(pictures, "web-bulletin.png"))
            write_png(os.path.join(pictures, "web-history.png"), history_pixels)
    if failures:
        sys.exit(1)
    print("the browser shows every page as the board does")


if __name__ == "__main__":
    main()
