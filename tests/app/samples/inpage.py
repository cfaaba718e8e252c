"""Reads a report's PDF or HTML file back by position: every printed text lies inside its page, and in a PDF
the figures of one column (figures whose extents overlap across the lines) share one right edge.

usage: inpage.py FILE SAMPLE_FOLDER
Prints OK, or what is wrong (exit status 1)."""
import html.parser
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

from dbfread import DBF

path, sample = sys.argv[1], sys.argv[2]
problems = []

# Figures as a report prints them: counts, amounts and averages, not dates or sale numbers.
FIGURE = re.compile(r"-?\d[\d,]*(\.\d+)?")
# Model names that are figures (Peugeot 3008) are no amounts.
NAMES = {r["model_name"].strip() for r in DBF(f"{sample}/MODELS.DBF", lowernames=True)}
SLACK = 0.5  # points


def pdf():
    out = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, check=True).stdout
    root = ET.fromstring(re.sub(r"<!DOCTYPE[^>]*>", "", out).replace('xmlns="http://www.w3.org/1999/xhtml"', ""))
    for n, page in enumerate(root.iter("page"), 1):
        width, height = float(page.get("width")), float(page.get("height"))
        words = [(float(w.get("xMin")), float(w.get("yMin")), float(w.get("xMax")), float(w.get("yMax")), w.text or "")
                 for w in page.iter("word")]
        for x0, y0, x1, y1, text in words:
            if x0 < -SLACK or y0 < -SLACK or x1 > width + SLACK or y1 > height + SLACK:
                problems.append(f"page {n}: {text!r} at {x0:.1f}-{x1:.1f} x {y0:.1f}-{y1:.1f} lies outside the "
                                f"page of {width:.0f} x {height:.0f}")
        # The page footer's number stands alone at the bottom.
        lines = {}
        for w in words:
            lines.setdefault(round(w[1]), []).append(w)
        footer = {round(w[1]) for w in words if w[4] == "Page"}
        figures = sorted((w for w in words if FIGURE.fullmatch(w[4]) and w[4] not in NAMES and round(w[1]) not in footer),
                         key=lambda w: w[0])
        # Columns: figures whose extents overlap, joined.
        columns = []
        for w in figures:
            if columns and w[0] < max(c[2] for c in columns[-1]):
                columns[-1].append(w)
            else:
                columns.append([w])
        for column in columns:
            edges = sorted({round(w[2], 1) for w in column})
            if edges[-1] - edges[0] > SLACK:
                examples = {round(w[2], 1): w[4] for w in column}
                problems.append(f"page {n}: the figures of one column end at {edges} "
                                f"({', '.join(examples[e] for e in edges[:4])})")


class Boxes(html.parser.HTMLParser):
    """The page sizes and the text boxes of a report page in CSS pixels, with each box's alignment."""

    def __init__(self):
        super().__init__()
        self.pages, self.texts, self.cur = [], [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        style = dict(p.split(":", 1) for p in a.get("style", "").split(";") if ":" in p)
        if tag == "div" and a.get("class") == "page":
            self.pages.append((float(style["width"][:-2]), float(style["height"][:-2])))
        elif tag == "div" and "t" in (a.get("class") or "").split():
            self.cur = [len(self.pages), float(style["left"][:-2]), float(style["top"][:-2]),
                        float(style["width"][:-2]), float(style["height"][:-2]), style.get("text-align", "left"), ""]

    def handle_endtag(self, tag):
        if tag == "div" and self.cur is not None:
            self.texts.append(tuple(self.cur))
            self.cur = None

    def handle_data(self, data):
        if self.cur is not None:
            self.cur[6] += data


def page_html():
    boxes = Boxes()
    boxes.feed(open(path, encoding="utf-8").read())
    for page, left, top, width, height, align, text in boxes.texts:
        if not text.strip():
            continue
        pw, ph = boxes.pages[page - 1]
        # Where the text starts: a right-aligned text ends at its box's right edge, any other starts at its left.
        edge = left + width if align == "right" else left
        if left < 0 or top < 0 or top + height > ph or edge > pw:
            problems.append(f"page {page}: {text.strip()!r} at {left:.1f}+{width:.1f} x {top:.1f} lies outside the "
                            f"page of {pw:.0f} x {ph:.0f}")


(pdf if path.upper().endswith(".PDF") else page_html)()
if problems:
    print("\n".join(problems[:12] + ([f"... {len(problems) - 12} more"] if len(problems) > 12 else [])))
    sys.exit(1)
print("OK")
