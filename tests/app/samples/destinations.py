"""Reads the file "SALES BY MAKE" wrote for one destination with a reader of its own and compares its grand
total with SQLite's sum over the sample tables (loaded with dbfread), or its pages with the PDF's.

usage: destinations.py KIND FILE SAMPLE_FOLDER PDF_PAGES
Prints OK, or what is wrong (exit status 1)."""
import glob
import os
import sqlite3
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
from decimal import Decimal

from dbfread import DBF

kind, path, sample, pdf_pages = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE sales (amount TEXT)")
db.executemany("INSERT INTO sales VALUES (?)", [(str(r["AMOUNT"]),) for r in DBF(f"{sample}/SALES.DBF")])
total = sum(Decimal(a) for (a,) in db.execute("SELECT amount FROM sales")).quantize(Decimal("0.01"))
printed = f"{total:,.2f}"
problems = []

TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"


def odf(mimetype):
    with zipfile.ZipFile(path) as z:
        first = z.infolist()[0]
        if first.filename != "mimetype" or first.compress_type != zipfile.ZIP_STORED:
            problems.append("the mimetype entry is not first and stored")
        if z.read("mimetype").decode() != mimetype:
            problems.append("mimetype " + z.read("mimetype").decode())
        ET.fromstring(z.read("META-INF/manifest.xml"))
        return ET.fromstring(z.read("content.xml"))


if kind == "RTF":
    text = subprocess.run(["unrtf", "--text", path], capture_output=True, text=True, check=True).stdout
    if "GRAND TOTAL" not in text or printed not in text:
        problems.append(f"no grand total {printed} in the text unrtf reads")
elif kind == "ODT":
    root = odf("application/vnd.oasis.opendocument.text")
    text = "\n".join("".join(p.itertext()) for p in root.iter(TEXT + "p"))
    if "GRAND TOTAL" not in text or printed not in text:
        problems.append(f"no grand total {printed} in the document's paragraphs")
elif kind == "ODS":
    root = odf("application/vnd.oasis.opendocument.spreadsheet")
    numbers = [Decimal(c.get(OFFICE + "value")) for c in root.iter(TABLE + "table-cell")
               if c.get(OFFICE + "value-type") == "float"]
    if not numbers:
        problems.append("no number cells")
    elif total not in [n.quantize(Decimal("0.01")) for n in numbers]:
        problems.append(f"no number cell holds the grand total {total}")
elif kind == "TIF":
    from PIL import Image
    with Image.open(path) as image:
        if image.format != "TIFF" or image.n_frames != pdf_pages:
            problems.append(f"{image.format} with {image.n_frames} pages, the PDF has {pdf_pages}")
elif kind == "JPG":
    from PIL import Image
    stem = path[: path.rindex("_1.")]
    files = sorted(glob.glob(stem + "_*.JPG"))
    if len(files) != pdf_pages:
        problems.append(f"{len(files)} pictures, the PDF has {pdf_pages} pages")
    for f in files:
        with Image.open(f) as image:
            if image.format != "JPEG":
                problems.append(f"{os.path.basename(f)} is {image.format}")
print("\n".join(problems) if problems else "OK")
sys.exit(1 if problems else 0)
