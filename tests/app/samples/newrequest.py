"""Reads the output of the request the new-request test builds (the cars of 2025 with their number, colour,
model year and asking price, the dearest first) with a reader of the file's own format, and compares it with
the sample table CARS as dbfread reads it.

usage: newrequest.py FORMAT FILE SAMPLE_FOLDER
FORMAT: csv, tab, sdf, dbf, xml, xmlreport, xlsx, pivot, ods, pdf, rtf, odt, htm, tif, text, or
labels (the buyers' names and cities of the label request, on labels in a PDF file)
Prints OK, or what differs (exit status 1)."""
import csv
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
from decimal import Decimal

from dbfread import DBF

kind, path, sample = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []


def money(v):
    return Decimal(str(v).replace(",", "")).quantize(Decimal("0.01"))


cars = [r for r in DBF(f"{sample}/CARS.DBF", lowernames=True, ignore_missing_memofile=True) if r["year"] == 2025]
want = sorted((r["car_id"].strip(), r["colour"].strip(), 2025, money(r["asking"])) for r in cars)

CAR = re.compile(r"(CA\d{5})\s*([A-Z][a-z]+)\s*(\d{4})\s*([\d,]+\.\d\d)")


def from_text(text):
    return [(m[0], m[1], int(m[2]), money(m[3])) for m in CAR.findall(text)]


def from_cells(rows):
    """Rows of cells: those whose first cell is a car number."""
    out = []
    for r in rows:
        # Cells left empty for the layout's spacing do not count; quotes of delimited text go.
        r = [c.strip().strip('"') if isinstance(c, str) else c for c in r]
        r = [c for c in r if c is not None and c != ""]
        if len(r) >= 4 and isinstance(r[0], str) and re.fullmatch(r"CA\d{5}", r[0].strip()):
            out.append((r[0].strip(), str(r[1]).strip(), int(float(r[2])), money(r[3])))
    return out


def text_of(file):
    with open(file, encoding="cp1252", newline="") as f:
        return f.read()


def odf(file):
    with zipfile.ZipFile(file) as z:
        return ET.fromstring(z.read("content.xml"))


TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"

if kind == "csv":
    got = from_cells(csv.reader(text_of(path).splitlines()))
elif kind == "tab":
    got = from_cells(line.split("\t") for line in text_of(path).splitlines())
elif kind in ("sdf", "text"):
    got = from_text(text_of(path))
elif kind == "dbf":
    got = from_cells(list(r.values()) for r in DBF(path, lowernames=True, ignore_missing_memofile=True))
elif kind == "xml":
    root = ET.parse(path).getroot()
    rows = []
    for e in root.iter():
        kids = [c for c in e if len(c) == 0]
        if len(kids) >= 4 and not e.tag.endswith("schema"):
            rows.append([(c.text or "") for c in kids])
    got = from_cells(rows)
elif kind == "labels":
    # A label per buyer: each buyer's name and city stand in the text of the pages.
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout
    buyers = [(f"{r['first_name'].strip()} {r['last_name'].strip()}", r["city"].strip())
              for r in DBF(f"{sample}/BUYERS.DBF", lowernames=True, ignore_missing_memofile=True)]
    missing = [b for b in buyers if b[0] not in text or b[1] not in text]
    if missing:
        problems.append(f"{len(missing)} of {len(buyers)} buyers not on a label, as {missing[:3]}")
    got = want
elif kind == "xmlreport":
    # The report's printed texts, a line per row of a page.
    lines = {}
    for page in ET.parse(path).getroot().iter("page"):
        for t in page.iter("text"):
            lines.setdefault((int(page.get("index")), float(t.get("y"))), []).append((float(t.get("x")), t.text or ""))
    got = from_text("\n".join(" ".join(text for _, text in sorted(lines[k])) for k in sorted(lines)))
elif kind in ("xlsx", "pivot"):
    import io
    from openpyxl import load_workbook

    # Read from the bytes: the reader goes by the name's extension, and an Excel-formatted report is
    # an XLSX workbook under the name .XLS.
    sheet = load_workbook(io.BytesIO(open(path, "rb").read()), read_only=True).worksheets[0]
    rows = [list(r) for r in sheet.iter_rows(values_only=True)]
    got = from_cells(rows)
    if not got:  # a report's printed lines, a text cell each
        got = from_text("\n".join(" ".join(str(c) for c in r if c is not None) for r in rows))
elif kind == "ods":
    rows = []
    for row in odf(path).iter(TABLE + "table-row"):
        cells = []
        for c in row.iter(TABLE + "table-cell"):
            value = c.get(OFFICE + "value")
            cells.append(value if value is not None else "".join(c.itertext()))
        rows.append(cells)
    got = from_cells(rows)
    if not got:  # a report's printed lines, one text cell each
        got = from_text("\n".join(" ".join(r) for r in rows))
elif kind == "odt":
    got = from_text("\n".join(" ".join(p.itertext()) for p in odf(path).iter(TEXT + "p")))
elif kind == "pdf":
    got = from_text(subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                                   check=True).stdout)
elif kind == "rtf":
    got = from_text(subprocess.run(["unrtf", "--text", path], capture_output=True, text=True, check=True).stdout)
elif kind == "htm":
    import html.parser

    class Cells(html.parser.HTMLParser):
        text = []

        def handle_data(self, data):
            self.text.append(data)

    p = Cells()
    p.feed(text_of(path))
    got = from_text(" ".join(t.strip() for t in p.text if t.strip()))
elif kind == "tif":
    from PIL import Image

    with Image.open(path) as image:
        if image.format != "TIFF" or image.n_frames < 1:
            problems.append(f"{image.format} with {image.n_frames} pages")
    got = want
else:
    problems.append("no reader for " + kind)
    got = want

if sorted(got) != want:
    extra = [r for r in got if r not in want][:3]
    missing = [r for r in want if r not in got][:3]
    problems.append(f"{len(got)} cars read, {len(want)} expected; read but not expected {extra}, "
                    f"expected but not read {missing}")
asking = [r[3] for r in got]
if kind not in ("tif", "pivot", "labels") and asking != sorted(asking, reverse=True):
    problems.append("not the dearest first")
print("\n".join(problems) if problems else "OK")
sys.exit(1 if problems else 0)
