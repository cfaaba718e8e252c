"""Reads the output file of a sample request back with a reader of its format and compares it with what
SQLite computes over the same sample tables, loaded here with dbfread.

usage: samples.py REQUEST OUTPUT_FILE SAMPLE_FOLDER
Prints OK, or what differs (exit status 1)."""
import csv
import datetime
import html.parser
import os
import re
import sqlite3
import subprocess
import sys
import xml.etree.ElementTree as ET
from decimal import ROUND_HALF_UP, Decimal

from dbfread import DBF

request, path, sample = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []


def load():
    db = sqlite3.connect(":memory:")
    for name in ("MAKES", "MODELS", "SELLERS", "BUYERS", "CARS", "SALES"):
        table = DBF(f"{sample}/{name}.DBF", lowernames=True, ignore_missing_memofile=True)
        fields = [f.name for f in table.fields if f.type != "M"]
        db.execute(f"CREATE TABLE {name} ({', '.join(fields)})")
        for r in table:
            values = []
            for f in fields:
                v = r[f]
                if isinstance(v, str):
                    v = v.rstrip()
                elif isinstance(v, datetime.date):
                    v = v.isoformat()
                elif isinstance(v, bool):
                    v = int(v)
                elif isinstance(v, Decimal):
                    v = str(v)
                values.append(v)
            db.execute(f"INSERT INTO {name} VALUES ({', '.join('?' * len(fields))})", values)
    return db


db = load()


def query(sql):
    return [tuple(r) for r in db.execute(sql)]


def money(v):
    return Decimal(str(v)).quantize(Decimal("0.01"))


def same(what, got, want):
    if got != want:
        extra = [r for r in got if r not in want][:3]
        missing = [r for r in want if r not in got][:3]
        problems.append(f"{what}: {len(got)} rows read, {len(want)} expected; read but not expected {extra}, "
                        f"expected but not read {missing}")


def text_lines():
    with open(path, encoding="cp1252", newline="") as f:
        return f.read().split("\r\n")


# ---- the requests --------------------------------------------------------------------------------------

STOCK = """SELECT mk.make_name, m.model_name, c.year, c.asking FROM CARS c JOIN MODELS m ON m.model_id = c.model_id
           JOIN MAKES mk ON mk.make_id = m.make_id WHERE c.sold = 0 ORDER BY mk.make_name, m.model_name"""


def cars_in_stock():
    lines = list(csv.reader(open(path, encoding="cp1252", newline="")))
    if lines[0] != ["MAKE_NAME", "MODEL_NAME", "YEAR", "ASKING"]:
        problems.append(f"heading line {lines[0]}")
    rows = [(r[0], r[1], int(r[2]), money(r[3])) for r in lines[1:]]
    want = [(a, b, int(c), money(d)) for a, b, c, d in query(STOCK)]
    same("rows", sorted(rows), sorted(want))
    same("make and model order", [r[:2] for r in rows], [r[:2] for r in want])


def sales_tab():
    rows = [tuple(l.split("\t")) for l in text_lines() if l]
    rows = [(a.strip('"'), b, c.strip('"'), d.strip('"'), e.strip('"'), money(f)) for a, b, c, d, e, f in rows]
    want = [(a, b.replace("-", ""), c, d, e, money(f)) for a, b, c, d, e, f in query(
        "SELECT sale_id, sale_date, car_id, buyer_id, payment, amount FROM SALES "
        "WHERE sale_date LIKE '2025-%' ORDER BY sale_id")]
    same("rows in sale number order", rows, want)


def sellers_sdf():
    widths = [6, 30, 8, 20, 16]
    rows = []
    for l in text_lines():
        if not l:
            continue
        cells, at = [], 0
        for w in widths:
            cells.append(l[at:at + w].rstrip())
            at += w
        if len(l) != sum(widths):
            problems.append(f"a line of {len(l)} characters where the fields make {sum(widths)}: {l!r}")
        rows.append(tuple(cells))
    want = query("SELECT seller_id, name, kind, city, phone FROM SELLERS ORDER BY seller_id")
    same("rows in seller number order", rows, want)


def models_xml():
    root = ET.parse(path).getroot()
    rows = [(r.findtext("make_name"), r.findtext("model_name"), r.findtext("body"), r.findtext("fuel"),
             money(r.findtext("list_price"))) for r in root.findall("info/row")]
    want = [r[:4] + (money(r[4]),) for r in query(
        "SELECT mk.make_name, m.model_name, m.body, m.fuel, m.list_price FROM MODELS m "
        "JOIN MAKES mk ON mk.make_id = m.make_id ORDER BY mk.make_name, m.model_name")]
    same("rows in make and model order", rows, want)
    sheet = re.search(r'<\?xml-stylesheet type="text/xsl" href="([^"]+)"', open(path, encoding="utf-8").read())
    if not sheet:
        problems.append("no style sheet named")
    else:
        xsl = sheet.group(1) if sheet.group(1).startswith("/") else f"{path.rsplit('/', 1)[0]}/{sheet.group(1)}"
        ET.parse(xsl)
        # What the stylesheet links is there beside it.
        for css in re.findall(r'href="([^"]+)"', open(xsl, encoding="utf-8").read()):
            if not os.path.exists(f"{xsl.rsplit('/', 1)[0]}/{css}"):
                problems.append(f"the stylesheet links {css}, which is not there")
    if re.search(rb"\r(?!\n)", open(path, "rb").read()):
        problems.append("a line ends with a bare CR")


def buyer_merge():
    lines = list(csv.reader(open(path, encoding="cp1252", newline="")))
    if lines[0] != ["BUYER_NAME", "EMAIL", "BUYER_CITY", "REGION"]:
        problems.append(f"heading line {lines[0]}")
    want = query("SELECT first_name || ' ' || last_name, email, city, region FROM BUYERS ORDER BY buyer_id")
    same("rows in buyer number order", [tuple(r) for r in lines[1:]], want)


class Positioned(html.parser.HTMLParser):
    """The page's <title> and its texts as the page places them: (page, top, anchor, alignment, text), the
    anchor being the left edge of a left-aligned text, the right edge of a right-aligned one and the middle
    of a centred one, in CSS pixels."""

    def __init__(self):
        super().__init__()
        self.page, self.cur, self.texts, self.title, self.in_title = 0, None, [], "", False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "title":
            self.in_title = True
        elif tag == "div" and a.get("class") == "page":
            self.page += 1
        elif tag == "div" and "t" in (a.get("class") or "").split():
            style = dict(p.split(":", 1) for p in a.get("style", "").split(";") if ":" in p)
            left, width = float(style["left"][:-2]), float(style["width"][:-2])
            align = style.get("text-align", "left")
            anchor = left + width if align == "right" else left + width / 2 if align == "center" else left
            self.cur = [self.page, float(style["top"][:-2]), round(anchor, 2), align, ""]

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        elif tag == "div" and self.cur is not None:
            self.texts.append(tuple(self.cur[:4]) + (self.cur[4].strip(),))
            self.cur = None

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        elif self.cur is not None:
            self.cur[4] += data

    def lines(self):
        """The printed lines: the texts of one page at one top, left to right."""
        rows = {}
        for page, top, anchor, align, text in self.texts:
            if text:
                rows.setdefault((page, top), []).append((anchor, align, text))
        return [sorted(rows[k]) for k in sorted(rows)]


def amount(text):
    return money(text.replace(",", ""))


def big_sales():
    page = Positioned()
    page.feed(open(path, encoding="utf-8").read())
    if page.title != "Sales above 40000 in 2025":
        problems.append(f"the page's title is {page.title!r}, not the request's description")
    lines = page.lines()
    sale_lines = [l for l in lines if l and re.fullmatch(r"SA\d+", l[0][2])]
    rows = [tuple(t for _, _, t in l) for l in sale_lines]
    rows = [(a, b, c, d, amount(e)) for a, b, c, d, e in rows]
    want = [(a, f"{b[5:7]}/{b[8:10]}/{b[0:4]}", c, d, money(e)) for a, b, c, d, e in query(
        "SELECT s.sale_id, s.sale_date, mk.make_name || ' ' || m.model_name, b.first_name || ' ' || b.last_name, "
        "s.amount FROM SALES s JOIN CARS c ON c.car_id = s.car_id JOIN MODELS m ON m.model_id = c.model_id "
        "JOIN MAKES mk ON mk.make_id = m.make_id JOIN BUYERS b ON b.buyer_id = s.buyer_id "
        "WHERE s.amount > 40000 AND s.sale_date LIKE '2025-%' ORDER BY s.sale_date, s.sale_id")]
    same("rows in date order", rows, want)
    # Each column's values share one edge on every row: the left edge of texts, the right edge of amounts.
    for n in range(5):
        edges = {(l[n][0], l[n][1]) for l in sale_lines if len(l) == 5}
        if len(edges) != 1:
            problems.append(f"column {n + 1} stands at {len(edges)} positions: {sorted(edges)[:4]}")
    if any(len(l) == 5 and l[4][1] != "right" for l in sale_lines):
        problems.append("the amounts are not right-aligned")
    # The grand total on the caption's line (a caption's box is a little lower than a field's of its row).
    total = sum((r[4] for r in want), Decimal(0))
    caption = [(p, top) for p, top, _, _, t in page.texts if t == "GRAND TOTAL:"]
    beside = [(anchor, t) for p, top, anchor, _, t in page.texts
              if caption and p == caption[0][0] and abs(top - caption[0][1]) < 5 and t != "GRAND TOTAL:"]
    if len(caption) != 1 or f"{total:,.2f}" not in [t for _, t in beside]:
        problems.append(f"the grand total {total:,.2f} is not on the line of GRAND TOTAL: {beside}")
    elif sale_lines and beside[-1][0] != sale_lines[0][-1][0]:
        problems.append("the grand total does not stand under the amounts")


def pdf_text():
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


# Figures as a report prints them (999,999.99 or 999999), not parts of dates, names or sale numbers.
FIGURE = re.compile(r"(?<![\w.,/])\d[\d,]*(?:\.\d\d)?(?![\w,/])")


def figures(text):
    return [Decimal(f.replace(",", "")) for f in FIGURE.findall(text)]


def in_order(what, found, wanted):
    """The wanted figures appear among those found, in their order."""
    at = 0
    for n, w in enumerate(wanted):
        try:
            at = found.index(w, at) + 1
        except ValueError:
            problems.append(f"{what}: {w} (figure {n + 1} of {len(wanted)}) is not printed after the ones before it")
            return


def average(total, count):
    return (Decimal(total) / count).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def pages_of(text):
    """The printed lines of each page, without the blank ones and the page footer."""
    pages = []
    for page in text.split("\f"):
        lines = [l.strip() for l in page.split("\n") if l.strip()]
        while lines and re.fullmatch(r"Page \d+", lines[-1]):
            lines.pop()
        if lines:
            pages.append(lines)
    return pages


def grouped_pages(text, most=None):
    """No page ends with a group header; every figure of a thousand or more has its thousands separators
    (model names such as 3008 are no figures)."""
    pages = pages_of(text)
    for n, lines in enumerate(pages):
        if lines[-1].startswith(("Make:", "Model:")):
            problems.append(f"page {n + 1} of {len(pages)} ends with the group header {lines[-1]!r}")
    if most is not None and len(pages) > most:
        problems.append(f"{len(pages)} pages, at most {most} expected")
    for (model,) in query("SELECT model_name FROM MODELS"):
        text = text.replace(model, "")
    plain = [f for f in FIGURE.findall(text) if re.fullmatch(r"\d{4,}(\.\d\d)?", f)]
    if plain:
        problems.append(f"figures without thousands separators: {plain[:5]}")
    return pages


SALES_OF_MAKES = """SELECT mk.make_name, m.model_name, s.sale_id, s.sale_date, s.amount FROM SALES s
                    JOIN CARS c ON c.car_id = s.car_id JOIN MODELS m ON m.model_id = c.model_id
                    JOIN MAKES mk ON mk.make_id = m.make_id"""


def sales_by_make():
    text = pdf_text()
    sales = query(SALES_OF_MAKES)
    makes = sorted({r[0] for r in sales})
    # Each make's sales are printed before its group's average; the totals are printed once.
    sections = text.split("Avg of Sale Amount")
    if len(sections) != len(makes) + 2:
        problems.append(f"{len(sections) - 1} averages for {len(makes)} makes and the grand total")
        return
    for make, section in zip(makes, sections):
        printed = set(re.findall(r"\b(SA\d{5})\s+\d\d/\d\d/\d{4}", section))
        same(f"sales of {make}", sorted(printed), sorted(r[2] for r in sales if r[0] == make))
    if "Count of" in text or "Sum of" in text:
        problems.append("a group's count or sum is printed twice: under the columns and in the calculations")
    # Each sale with its date and amount.
    lines = re.findall(r"\b(SA\d{5})\s+(\d\d)/(\d\d)/(\d{4})\s+([\d,]+\.\d\d)", text)
    same("sales with their date and amount", sorted((i, f"{y}-{m}-{d}", amount(a)) for i, m, d, y, a in lines),
         sorted((r[2], r[3], money(r[4])) for r in sales))
    wanted = []
    for make in makes + [None]:
        amounts = [money(r[4]) for r in sales if make is None or r[0] == make]
        wanted += [Decimal(len(amounts)), sum(amounts), average(sum(amounts), len(amounts))]
    in_order("count, total and average of each make, then of all sales", figures(text), wanted)
    pages = grouped_pages(text)
    # The grand total shares the last page with the last make's sales (they fit on it here).
    if not any(l.startswith("GRAND TOTAL:") for l in pages[-1]) or not any(re.search(r"\bSA\d{5}\b", l) for l in pages[-1]):
        problems.append(f"the last page holds {pages[-1][:8]}, not the last sales and the grand total")


def model_summary():
    text = pdf_text()
    if re.search(r"\bSA\d{5}\b", text):
        problems.append("a summary prints no sales")
    sales = query(SALES_OF_MAKES)
    wanted = []
    models = 0
    for make in sorted({r[0] for r in sales}):
        for model in sorted({r[1] for r in sales if r[0] == make}):
            amounts = [money(r[4]) for r in sales if r[0] == make and r[1] == model]
            wanted += [Decimal(len(amounts)), sum(amounts)]
            models += 1
        amounts = [money(r[4]) for r in sales if r[0] == make]
        wanted += [Decimal(len(amounts)), sum(amounts)]
    wanted += [Decimal(len(sales)), sum(money(r[4]) for r in sales)]
    in_order("count and total of each model, of its make, then of all sales", figures(text), wanted)
    pages = grouped_pages(text, most=3)
    # A line per model: its name (after its make on the make's first line), its number of sales and their total.
    names = {r[1] for r in sales}
    line = re.compile(r"(?:.+?\s{2,})?(\S.*?)\s{2,}[\d,]+\s+[\d,]+\.\d\d")
    lines = [l for p in pages for l in p if line.fullmatch(l) and line.fullmatch(l).group(1) in names]
    if len(lines) != models:
        problems.append(f"{len(lines)} model lines for {models} models sold")


def sales_chart():
    """Totals only: each make's number of sales and total amount once, then those of all sales."""
    text = pdf_text()
    if re.search(r"\bSA\d{5}\b", text):
        problems.append("a summary prints no sales")
    if "Count of" in text or "Sum of" in text:
        problems.append("a make's count or sum is printed twice: under the columns and in the calculations")
    sales = query(SALES_OF_MAKES)
    wanted = []
    found = figures(text)
    for make in sorted({r[0] for r in sales}):
        amounts = [money(r[4]) for r in sales if r[0] == make]
        wanted += [Decimal(len(amounts)), sum(amounts)]
        if found.count(sum(amounts)) != 1:
            problems.append(f"the total of {make}, {sum(amounts):,}, is printed {found.count(sum(amounts))} times")
    wanted += [Decimal(len(sales)), sum(money(r[4]) for r in sales)]
    in_order("count and total of each make, then of all sales", found, wanted)
    grouped_pages(text)


def buyer_labels():
    # A row of labels is three lines (name, city, region), its labels side by side.
    lines = pdf_text().replace("\f", "\n\n").split("\n")
    blocks, block = [], []
    for l in lines + [""]:
        if l.strip():
            block.append(re.split(r"\s{2,}", l.strip()))
        elif block:
            blocks.append(block)
            block = []
    labels = []
    for b in blocks:
        if len(b) != 3 or len({len(cells) for cells in b}) != 1:
            problems.append(f"a row of labels that is not three lines of as many labels: {b}")
            continue
        labels += list(zip(*b))
    want = query("SELECT first_name || ' ' || last_name, city, region FROM BUYERS WHERE region = 'Wales' "
                 "ORDER BY first_name || ' ' || last_name")
    same("labels across, then down, in name order", labels, want)
    rows = [len(b[0]) for b in blocks]
    if any(n != 3 for n in rows[:-1]) or not rows or not 1 <= rows[-1] <= 3:
        problems.append(f"labels per row {rows}, three across expected")


def buyers_sheet():
    import openpyxl
    rows = list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))
    if rows[0] != ("BUYER_ID", "BUYER_NAME", "BUYER_CITY", "REGION", "CUST_SINCE"):
        problems.append(f"heading row {rows[0]}")
    got = []
    for r in rows[1:]:
        since = r[4]
        if not isinstance(since, datetime.datetime):
            problems.append(f"{r[0]}: the first contact is not a date cell: {since!r}")
            continue
        got.append(tuple(r[:4]) + (since.date().isoformat(),))
    want = query("SELECT buyer_id, first_name || ' ' || last_name, city, region, since FROM BUYERS ORDER BY buyer_id")
    same("rows in buyer number order", got, want)


def seller_months():
    import openpyxl
    rows = list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))
    # One row per seller: the seller, the year's total, then the twelve months in order.
    def figures(r):
        return money(r[1] or 0), tuple(money(v or 0) for v in r[2:14])
    # The row of column totals is headed by the aggregate's word; a row without a seller is empty.
    sellers = [r for r in rows[1:] if r[0] and r[0].rstrip() != "Sum"]
    got = sorted((r[0].rstrip(),) + figures(r) for r in sellers)
    totals = [figures(r) for r in rows[1:] if r[0] and r[0].rstrip() == "Sum"]
    if any(v is not None for r in rows[1:] if not r[0] for v in r):
        problems.append("a row without a seller holds figures")
    names = [r[0].rstrip() for r in sellers]
    if names != sorted(names):
        problems.append(f"the sellers are not in ascending order: {names[:3]} ...")
    cells = query("""SELECT se.name, CAST(strftime('%m', s.sale_date) AS INTEGER), SUM(s.amount) FROM SALES s
                     JOIN CARS c ON c.car_id = s.car_id JOIN SELLERS se ON se.seller_id = c.seller_id
                     WHERE s.sale_date LIKE '2025-%' GROUP BY se.name, 2""")
    table = {}
    for name, month, total in cells:
        table.setdefault(name, [None] * 12)[month - 1] = money(total)
    want = sorted((name, sum(m or 0 for m in months), tuple(m or 0 for m in months)) for name, months in table.items())
    same("sellers with their year and month totals", got, want)
    # Under "NO ZERO" a month without sales is an empty cell.
    for r in sellers:
        months = table.get(r[0].rstrip(), [None] * 12)
        shown = [n + 1 for n in range(12) if (r[2 + n] is None) != (months[n] is None)]
        if shown:
            problems.append(f"{r[0].rstrip()}: months {shown} are empty where there are sales, or show a figure where there are none")
            break
    sold = query("""SELECT COUNT(DISTINCT c.seller_id) FROM SALES s JOIN CARS c ON c.car_id = s.car_id
                    WHERE s.sale_date LIKE '2025-%'""")[0][0]
    if len(sellers) != sold:
        problems.append(f"{len(sellers)} rows for {sold} sellers with sales in 2025")
    months = tuple(sum(w[2][m] for w in want) for m in range(12))
    if totals != [(sum(months), months)]:
        problems.append(f"column totals {totals}, expected {(sum(months), months)}")
    if len(rows[0]) != 14:
        problems.append(f"{len(rows[0])} columns, 14 expected (seller, total, twelve months)")


def cross_tab_cells(sql):
    """What SQLite sums for a cross-tab from SQL's (row, column heading, total) rows: {(row, column): total},
    with the row sums under "Sum" and the column sums in the row "Sum"."""
    cells = {}
    for name, month, total in query(sql):
        cells[(name, month)] = money(total)
    for name in {n for n, _ in list(cells)}:
        cells[(name, "Sum")] = sum(v for (n, _), v in cells.items() if n == name)
    for month in {m for _, m in list(cells) if m != "Sum"}:
        cells[("Sum", month)] = sum(v for (n, m), v in cells.items() if m == month and n != "Sum")
    cells[("Sum", "Sum")] = sum(v for (n, m), v in cells.items() if m == "Sum" and n != "Sum")
    return cells


def seller_month_cells():
    return cross_tab_cells("""SELECT se.name, strftime('%Y-%m', s.sale_date), SUM(s.amount) FROM SALES s
                              JOIN CARS c ON c.car_id = s.car_id JOIN SELLERS se ON se.seller_id = c.seller_id
                              WHERE s.sale_date LIKE '2025-%' GROUP BY se.name, 2""")


def pdf_cross_tab(want):
    """A cross-tab as a report in stripes: each page's cells read by their position under the column
    headings (pdftotext's word boxes) and compared cell by cell with SQLite's sums; every column heading
    once, in order, across the stripes."""
    import html
    out = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, check=True).stdout
    box = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
    got, stripes = {}, []
    for page in re.findall(r"<page [^>]*>(.*?)</page>", out, re.S):
        words = [(float(a), float(b), float(c), html.unescape(w)) for a, b, c, _, w in box.findall(page)]
        months = [w for w in words if re.fullmatch(r"\d{4}-\d\d", w[3])]
        if not months:
            problems.append("a page without month headings")
            continue
        top = months[0][1]
        # The headings: the months and the row sums' "Sum" on the heading line.
        heads = [w for w in words if abs(w[1] - top) < 2 and (w in months or w[3] == "Sum")]
        if not stripes or stripes[-1] != [h[3] for h in heads]:
            stripes.append([h[3] for h in heads])
        lines = {}
        for w in words:
            if w[1] > top + 5:
                lines.setdefault(round(w[1]), []).append(w)
        for y, line in sorted(lines.items()):
            figure = [w for w in line if re.fullmatch(r"[\d,]+\.\d\d", w[3])]
            label = " ".join(w[3] for w in sorted(line) if w not in figure)
            if label.startswith("Page") or not figure:
                continue
            for x0, _, x1, text in figure:
                # A figure stands right-aligned under its heading: the heading whose right edge is nearest.
                head = min(heads, key=lambda h: abs(h[2] - x1))
                if (label, head[3]) in got:
                    problems.append(f"{label} / {head[3]} printed twice")
                got[(label, head[3])] = amount(text)
    same("cells of the cross-tab", sorted(got.items()), sorted(want.items()))
    months = sorted({m for _, m in want if m != "Sum"})
    if [h for s in stripes for h in s] != ["Sum"] + months:
        problems.append(f"the stripes' columns {stripes}, expected Sum and the months in order, each once")


def makes_by_month_workbook():
    """The cross-tab made with New sent from its preview as a workbook: the pivoted table, a row per make
    (and the row of the column sums), the make, its sum and one column per month in ascending order."""
    import openpyxl
    rows = list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))
    want = makes_by_month_cells()
    months = sorted({m for _, m in want if m != "Sum"})
    if len(rows[0]) != len(months) + 2:
        problems.append(f"{len(rows[0])} columns, {len(months) + 2} expected (make, sum and each month): {rows[0][:4]}")
        return
    got = {}
    for r in rows[1:]:
        if not r[0]:
            continue
        for head, v in zip(["Sum"] + months, r[1:]):
            if v is not None:
                got[(r[0].rstrip(), head)] = money(v)
    same("cells of the pivoted table", sorted(got.items()), sorted(want.items()))


def seller_months_pdf():
    pdf_cross_tab(seller_month_cells())


def makes_by_month_cells():
    """A cross-tab made with New: the sum of sale amount, make down the rows, sale month across."""
    return cross_tab_cells("""SELECT mk.make_name, strftime('%Y-%m', s.sale_date), SUM(s.amount) FROM SALES s
                              JOIN CARS c ON c.car_id = s.car_id JOIN MODELS m ON m.model_id = c.model_id
                              JOIN MAKES mk ON mk.make_id = m.make_id GROUP BY 1, 2""")


def makes_by_month_pdf():
    pdf_cross_tab(makes_by_month_cells())


def seller_months_headed():
    """The cross-tab workbook headed by the row item, the row sums' word where the table has that column,
    and the months: every cell compared with SQLite's sum under its heading."""
    import openpyxl
    rows = list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))
    heads = [str(h or "").strip() for h in rows[0]]
    want = seller_month_cells()
    months = sorted({m for _, m in want if m != "Sum"})
    if heads[1:] not in (["Sum"] + months, months) or len(rows[1]) != len(heads):
        problems.append(f"headings {heads} over {len(rows[1])} columns, expected the row item, Sum and the months")
        return
    if "Sum" not in heads:
        want = {k: v for k, v in want.items() if k[1] != "Sum"}
    if not any(r[0] and r[0].rstrip() == "Sum" for r in rows[1:]):
        want = {k: v for k, v in want.items() if k[0] != "Sum"}
    got = {}
    for r in rows[1:]:
        if not r[0]:
            continue
        for head, v in zip(heads[1:], r[1:]):
            if v is not None:
                got[(r[0].rstrip(), head)] = money(v)
    same("cells under their headings", sorted(got.items()), sorted(want.items()))


def seller_months_concordance():
    """The cross-tab's ._XT table: each month's heading names the workbook column that holds that month."""
    import os
    import openpyxl
    rows = list(openpyxl.load_workbook(os.path.join(os.path.dirname(path), "SELLERMONTHS.XLSX")).active.iter_rows(values_only=True))
    columns = [str(h or "").strip().upper() for h in rows[0]]
    sellers = [r for r in rows[1:] if r[0] and r[0].rstrip() != "Sum"]
    months = dict(query("""SELECT strftime('%Y-%m', sale_date), SUM(amount) FROM SALES
                           WHERE sale_date LIKE '2025-%' GROUP BY 1"""))
    got, want = [], []
    for r in DBF(path, lowernames=True):
        field, heading = r["map"].strip().upper(), r["descrip"].strip()
        if field not in columns:
            problems.append(f"{heading} maps to {field!r}, no column of the workbook")
            continue
        got.append((heading, field, sum(money(s[columns.index(field)] or 0) for s in sellers)))
        want.append((heading, field, money(months.get(heading, 0))))
    if sorted(h for h, _, _ in got) != sorted(months):
        problems.append(f"headings {[h for h, _, _ in got]}, expected the months {sorted(months)}")
    same("headings with the total of the column they map to", got, want)


CHECKS = {
    "CARS IN STOCK": cars_in_stock,
    "SALES TAB": sales_tab,
    "SELLERS SDF": sellers_sdf,
    "MODELS XML": models_xml,
    "BUYER MERGE": buyer_merge,
    "BIG SALES 2025": big_sales,
    "SALES BY MAKE": sales_by_make,
    "MODEL SUMMARY": model_summary,
    "SALES CHART": sales_chart,
    "BUYER LABELS": buyer_labels,
    "BUYERS SHEET": buyers_sheet,
    "SELLER MONTHS": seller_months,
    "SELLER MONTHS CONCORDANCE": seller_months_concordance,
    "SELLER MONTHS PDF": seller_months_pdf,
    "SELLER MONTHS HEADED": seller_months_headed,
    "MAKES BY MONTH PDF": makes_by_month_pdf,
    "MAKES BY MONTH WORKBOOK": makes_by_month_workbook,
}

CHECKS[request]()
if problems:
    print("\n".join(problems))
    sys.exit(1)
print("OK")
