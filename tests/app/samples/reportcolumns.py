"""Reads the report SALES BY MAKE back from a spreadsheet (XLS: the workbook's report sheet, ODS) or a word
processor's file (ODT, RTF) and checks that its columns stand as the report prints them: the heading
"Amount" above the sale amounts and the totals, "GRAND TOTAL:" in the first column of the grand total's row,
and the amounts numbers shown with their picture (two decimals, thousands grouped); in a text document each
amount is right-aligned at one tab stop, the one the grand total stands at. The amounts are compared with
SQLite's over the sample tables.

usage: reportcolumns.py KIND FILE SAMPLE_FOLDER
Prints OK, or what is wrong (exit status 1)."""
import re
import sqlite3
import sys
import xml.etree.ElementTree as ET
import zipfile
from decimal import Decimal

from dbfread import DBF

kind, path, sample = sys.argv[1], sys.argv[2], sys.argv[3]
db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE sales (sale_id TEXT, amount TEXT)")
db.executemany("INSERT INTO sales VALUES (?, ?)", [(r["SALE_ID"].strip(), str(r["AMOUNT"])) for r in DBF(f"{sample}/SALES.DBF")])
amounts = {i: Decimal(a).quantize(Decimal("0.01")) for i, a in db.execute("SELECT sale_id, amount FROM sales")}
total = sum(amounts.values())
problems = []
SALE = re.compile(r"SA\d{5}")

OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
STYLE = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
NUMBER = "{urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0}"


def check_grid(rows, formatted):
    """rows: per row the cells as (text, number or None, shown with two decimals and grouped thousands)."""
    heading = [(r, c) for r, row in enumerate(rows) for c, cell in enumerate(row) if cell[0] == "Amount"]
    if not heading:
        problems.append("no heading Amount")
        return
    column = heading[0][1]
    sales = 0
    for r, row in enumerate(rows):
        texts = [cell[0] for cell in row]
        sale = next((t for t in texts if SALE.fullmatch(t)), None)
        if sale is None:
            continue
        sales += 1
        cell = row[column] if column < len(row) else ("", None, False)
        if cell[1] is None or Decimal(str(cell[1])).quantize(Decimal("0.01")) != amounts[sale]:
            problems.append(f"row {r + 1}: the amount of {sale} is not the number {amounts[sale]} under Amount: {texts}")
            return
        if formatted and not cell[2]:
            problems.append(f"row {r + 1}: the amount of {sale} is not shown as 999,999.99")
            return
    if sales != len(amounts):
        problems.append(f"{sales} sale rows for {len(amounts)} sales")
    captions = [row for row in rows if row and row[0][0] == "GRAND TOTAL:"]
    if len(captions) != 1:
        problems.append(f"{len(captions)} rows begin with GRAND TOTAL:")
        return
    row = captions[0]
    if column >= len(row) or row[column][1] is None or Decimal(str(row[column][1])).quantize(Decimal("0.01")) != total:
        problems.append(f"the grand total {total} is not under Amount on the caption's row: {[c[0] for c in row]}")


def xls():
    import openpyxl
    sheet = openpyxl.load_workbook(path).active
    rows = []
    for row in sheet.iter_rows():
        rows.append([(str(c.value).strip() if isinstance(c.value, str) else "" if c.value is None else str(c.value),
                      c.value if isinstance(c.value, (int, float)) else None, c.number_format == "#,##0.00")
                     for c in row])
    check_grid(rows, True)


def ods():
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    shown = {}
    for s in root.iter(NUMBER + "number-style"):
        n = s.find(NUMBER + "number")
        shown[s.get(STYLE + "name")] = n is not None and n.get(NUMBER + "decimal-places") == "2" and n.get(NUMBER + "grouping") == "true"
    cell_shown = {s.get(STYLE + "name"): shown.get(s.get(STYLE + "data-style-name"), False) for s in root.iter(STYLE + "style")}
    rows = []
    for row in root.iter(TABLE + "table-row"):
        cells = []
        for c in row.findall(TABLE + "table-cell"):
            value = Decimal(c.get(OFFICE + "value")) if c.get(OFFICE + "value-type") == "float" else None
            cell = ("".join(c.itertext()).strip(), value, cell_shown.get(c.get(TABLE + "style-name"), False))
            cells += [cell] * int(c.get(TABLE + "number-columns-repeated", "1"))
        rows.append(cells)
    check_grid(rows, True)


AMOUNT = re.compile(r"\d{1,3}(,\d{3})*\.\d\d")


def stops_check(lines):
    """lines: per paragraph its texts after each tab, with the stop (position, kind) it stands at."""
    wanted = None
    sales = 0
    for texts in lines:
        joined = [t for t, _ in texts]
        last = texts[-1] if texts else None
        if any(SALE.fullmatch(t) for t in joined) or (joined and joined[0] == "GRAND TOTAL:"):
            if last is None or not AMOUNT.fullmatch(last[0]) or last[1] is None or last[1][1] != "right":
                problems.append(f"the amount of {joined} is not after a right tab stop")
                return
            wanted = wanted or last[1][0]
            if abs(last[1][0] - wanted) > 0.01:
                problems.append(f"the amount of {joined} stands at {last[1][0]}, the first at {wanted}")
                return
            sales += any(SALE.fullmatch(t) for t in joined)
    if sales != len(amounts):
        problems.append(f"{sales} sale lines for {len(amounts)} sales")


def odt():
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    stops = {}
    for s in root.iter(STYLE + "style"):
        found = [(round(float(re.sub(r"[a-z]+$", "", t.get(STYLE + "position"))), 3), t.get(STYLE + "type", "left"))
                 for t in s.iter(STYLE + "tab-stop")]
        stops[s.get(STYLE + "name")] = found
    lines = []
    for p in root.iter(TEXT + "p"):
        own = stops.get(p.get(TEXT + "style-name"), [])
        texts, part, tabs = [], "", 0

        def flat(e):
            yield e.text or ""
            for child in e:
                if child.tag == TEXT + "tab":
                    yield "\t"
                else:
                    yield from flat(child)
                yield child.tail or ""

        for piece in flat(p):
            for ch in piece:
                if ch == "\t":
                    texts.append((part.strip(), own[tabs - 1] if 0 < tabs <= len(own) else None))
                    part, tabs = "", tabs + 1
                else:
                    part += ch
        texts.append((part.strip(), own[tabs - 1] if 0 < tabs <= len(own) else None))
        lines.append([t for t in texts if t[0]])
    stops_check(lines)


def rtf():
    body = open(path, encoding="latin-1").read()
    lines = []
    for para in re.split(r"\\par(?![a-z])", body):
        at = para.find("\\pard")
        if at < 0:
            continue
        para = para[at + 5:]
        own = [(int(x), "right" if kindword == "\\tqr" else "center" if kindword == "\\tqc" else "left")
               for kindword, x in re.findall(r"(\\tq[rc])?\\tx(\d+)", para)]
        text = re.sub(r"\\tq[rc]|\\tx\d+|[{}]|\\b ?", "", para).replace("\\tab ", "\t").replace("\\tab", "\t")
        pieces = text.split("\t")
        lines.append([(t.strip(), own[k - 1] if 0 < k <= len(own) else None) for k, t in enumerate(pieces) if t.strip()])
    stops_check(lines)


{"XLS": xls, "ODS": ods, "ODT": odt, "RTF": rtf}[kind]()
print("\n".join(problems[:8]) if problems else "OK")
sys.exit(1 if problems else 0)
