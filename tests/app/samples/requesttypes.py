"""Reads the output of a request that the request-type test builds from nothing, with a reader of the file's
own format, and compares it with the car broker's sample tables as dbfread reads them.

usage: requesttypes.py KIND FILE SAMPLE_FOLDER
KIND: summary-pdf, summary-xlsx (the number of sales and their total amount per make, and for all sales);
xtab-xlsx (per seller the total of its sales and the total of each payment method, a cross-tab's table)
Prints OK, or what differs (exit status 1)."""
import io
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict
from decimal import Decimal

from dbfread import DBF

kind, path, sample = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []
if os.environ.get("KV_SHOTS"):  # a copy for a person to look at, beside the window pictures
    shutil.copy(path, os.path.join(os.environ["KV_SHOTS"], "types-" + os.path.basename(path)))


def table(name):
    return list(DBF(f"{sample}/{name}.DBF", lowernames=True, ignore_missing_memofile=True))


def money(v):
    return Decimal(str(v).replace(",", "")).quantize(Decimal("0.01"))


def sales_by_make():
    """{make: (number of sales, total amount)} over the joins SALES-CARS-MODELS-MAKES."""
    cars = {r["car_id"]: r["model_id"] for r in table("CARS")}
    models = {r["model_id"]: r["make_id"] for r in table("MODELS")}
    makes = {r["make_id"]: r["make_name"].strip() for r in table("MAKES")}
    out = defaultdict(lambda: [0, Decimal("0.00")])
    for s in table("SALES"):
        m = out[makes[models[cars[s["car_id"]]]]]
        m[0] += 1
        m[1] += money(s["amount"])
    return {k: tuple(v) for k, v in out.items()}


def pdf_rows(file):
    """The printed lines of a PDF file, each split into its words and figures."""
    text = subprocess.run(["pdftotext", "-layout", file, "-"], capture_output=True, text=True, check=True).stdout
    return [re.split(r"\s{2,}", line.strip()) for line in text.splitlines() if line.strip()]


def sheet_rows(file):
    """The rows of a workbook's first sheet, without their empty cells."""
    from openpyxl import load_workbook

    sheet = load_workbook(io.BytesIO(open(file, "rb").read()), read_only=True).worksheets[0]
    rows = [[c for c in r if c is not None and str(c).strip() != ""] for r in sheet.iter_rows(values_only=True)]
    return [r for r in rows if r]


def figure(cell):
    """A number the report printed or wrote, or None."""
    if isinstance(cell, (int, float)):
        return Decimal(str(cell))
    if isinstance(cell, str) and re.fullmatch(r"-?[\d,]+(\.\d+)?", cell.strip()):
        return Decimal(cell.strip().replace(",", ""))
    return None


def labelled(rows, labels):
    """{label: its figures} of the rows that begin with a label; a row of figures alone takes the label of the
    row under it (a sheet writes the grand total's words below its figures)."""
    out = {}
    for i, r in enumerate(rows):
        words = [c for c in r if figure(c) is None]
        figures = [figure(c) for c in r if figure(c) is not None]
        if words and str(words[0]).strip() in labels and figures:
            out[str(words[0]).strip()] = figures
        elif not words and figures and i + 1 < len(rows) and str(rows[i + 1][0]).strip() in labels:
            out[str(rows[i + 1][0]).strip()] = figures
    return out


if kind.startswith("summary-"):
    want = {make: [Decimal(n), money(total)] for make, (n, total) in sales_by_make().items()}
    want["GRAND TOTAL:"] = [sum(v[0] for v in want.values()), sum(v[1] for v in want.values())]
    got = labelled(pdf_rows(path) if kind == "summary-pdf" else sheet_rows(path), want)
    for label, figures in want.items():
        if got.get(label) != figures:
            problems.append(f"{label}: read {got.get(label)}, expected {figures}")
elif kind == "chart-pdf":
    # The summary's lines, and a picture (the chart) on the last page.
    from pypdf import PdfReader

    want = {make: [Decimal(n), money(total)] for make, (n, total) in sales_by_make().items()}
    got = labelled(pdf_rows(path), want)
    for label, figures in want.items():
        if got.get(label) != figures:
            problems.append(f"{label}: read {got.get(label)}, expected {figures}")
    last = PdfReader(path).pages[-1]
    xobjects = last["/Resources"].get("/XObject", {}) if "/Resources" in last else {}
    if not any(x.get_object().get("/Subtype") == "/Image" for x in xobjects.values()):
        problems.append("no picture on the last page")
elif kind == "xtab-xlsx":
    # A row per seller: the total of its sales, then the total of each payment method in their order.
    cars = {r["car_id"]: r["seller_id"] for r in table("CARS")}
    sellers = {r["seller_id"]: r["name"].strip() for r in table("SELLERS")}
    cells = defaultdict(lambda: defaultdict(lambda: Decimal("0.00")))
    for sale in table("SALES"):
        row = cells[sellers[cars[sale["car_id"]]]]
        row[sale["payment"].strip()] += money(sale["amount"])
    methods = sorted({m for row in cells.values() for m in row})
    want = {seller: [sum(row.values())] + [row[m] for m in methods] for seller, row in cells.items()}
    rows = sheet_rows(path)
    got = {str(r[0]).strip(): [money(c) for c in r[1:]] for r in rows[1:] if r and str(r[0]).strip() in want}
    if len(rows[0]) != len(methods) + 2:
        problems.append(f"heading {rows[0]} for {len(methods)} payment methods")
    for seller, figures in sorted(want.items()):
        if got.get(seller) != figures:
            problems.append(f"{seller}: read {got.get(seller)}, expected {figures}")
            break
    if len(got) != len(want):
        problems.append(f"{len(got)} sellers read, {len(want)} expected")
else:
    problems.append("no reader for " + kind)

print("\n".join(problems) if problems else "OK")
sys.exit(1 if problems else 0)
