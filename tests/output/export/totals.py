"""Reads a report file made of the sales-by-make report and compares its make totals with the sums
computed here from the sample tables with dbfread.

usage: totals.py KIND FILE SAMPLE_FOLDER [REGION]
KIND is pdf, xml, xls, htm, doc (RTF), odt or ods. Prints OK, or what differs."""
import html.parser
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from collections import defaultdict
from decimal import Decimal

from dbfread import DBF

kind, path, sample = sys.argv[1], sys.argv[2], sys.argv[3]
region = sys.argv[4] if len(sys.argv) > 4 else None


def table(name):
    return list(DBF(f"{sample}/{name}.DBF", lowernames=True, ignore_missing_memofile=True))


makes = {r["make_id"]: r["make_name"].strip() for r in table("MAKES")}
models = {r["model_id"]: r["make_id"] for r in table("MODELS")}
cars = {r["car_id"]: r["model_id"] for r in table("CARS")}
buyers = {r["buyer_id"]: (r["region"] or "").strip() for r in table("BUYERS")}
expected = defaultdict(Decimal)
for s in table("SALES"):
    if region is not None and buyers.get(s["buyer_id"]) != region:
        continue
    expected[makes[models[cars[s["car_id"]]]]] += Decimal(str(s["amount"]))


def lines():
    if kind == "pdf":
        return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout.splitlines()
    if kind == "doc":
        out = subprocess.run(["unrtf", "--text", path], capture_output=True, text=True, check=True).stdout
        # unrtf prints a tab as blanks and a line end: such a line goes on in the next one.
        joined, cur = [], ""
        for l in out.splitlines():
            if l.startswith("###"):
                continue
            cur += l
            if not l.endswith(" "):
                joined.append(cur)
                cur = ""
        return joined + ([cur] if cur else [])
    if kind == "xml":
        out = []
        for page in ET.parse(path).getroot().findall("page"):
            rows = defaultdict(list)
            for t in page.findall("text"):
                rows[float(t.get("y"))].append((float(t.get("x")), t.text or ""))
            out += [" ".join(text for _, text in sorted(rows[y])) for y in sorted(rows)]
        return out
    if kind == "xls":
        import openpyxl
        sheet = openpyxl.load_workbook(path).active
        out = []
        for row in sheet.iter_rows(values_only=True):
            cells = []
            for v in row:
                if isinstance(v, (int, float)):
                    cells.append(f"{v:.2f}")
                elif v is not None:
                    cells.append(str(v))
            out.append(" ".join(cells))
        return out
    if kind == "htm":
        # The page places every text by position: a printed line is the texts of one page at one top.
        class P(html.parser.HTMLParser):
            def __init__(self):
                super().__init__()
                self.page, self.cur, self.texts = 0, None, []
            def handle_starttag(self, tag, attrs):
                a = dict(attrs)
                if tag == "div" and a.get("class") == "page":
                    self.page += 1
                elif tag == "div" and "t" in (a.get("class") or "").split():
                    style = dict(p.split(":", 1) for p in a.get("style", "").split(";") if ":" in p)
                    self.cur = [self.page, float(style["top"][:-2]), float(style["left"][:-2]), ""]
            def handle_endtag(self, tag):
                if tag == "div" and self.cur is not None:
                    self.texts.append(tuple(self.cur)); self.cur = None
            def handle_data(self, data):
                if self.cur is not None:
                    self.cur[3] += data
        p = P(); p.feed(open(path, encoding="utf-8").read()); p.close()
        rows = defaultdict(list)
        for page, top, left, text in p.texts:
            if text.strip():
                rows[(page, top)].append((left, text.strip()))
        return [" ".join(t for _, t in sorted(rows[k])) for k in sorted(rows)]
    if kind in ("odt", "ods"):
        import zipfile
        office = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
        text_ns = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
        table_ns = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
        with zipfile.ZipFile(path) as z:
            root = ET.fromstring(z.read("content.xml"))
        if kind == "odt":
            # A paragraph is a printed line, its items parted by tabs (<text:tab/>, or runs of <text:s/>).
            def text(e):
                out = e.text or ""
                for child in e:
                    if child.tag in (text_ns + "tab", text_ns + "s"):
                        out += " "
                    out += text(child) + (child.tail or "")
                return out
            return [text(p) for p in root.iter(text_ns + "p")]
        out = []
        for row in root.iter(table_ns + "table-row"):
            cells = []
            for c in row.iter(table_ns + "table-cell"):
                if c.get(office + "value-type") == "float":
                    cells.append(f"{float(c.get(office + 'value')):.2f}")
                else:
                    t = "".join(c.itertext())
                    if t:
                        cells.append(t)
            out.append(" ".join(cells))
        return out
    raise SystemExit("unknown kind " + kind)


found = {}
for line in lines():
    m = re.match(r"^\s*Total\s+(.+?)\s+(-?\d+\.\d\d)\s*$", line)
    if m:
        found[m.group(1).strip()] = Decimal(m.group(2))
want = {k: v.quantize(Decimal("0.01")) for k, v in expected.items()}
if not want:
    print("no sales in the sample for this region")
elif found == want:
    print("OK")
else:
    print("report:", sorted(found.items()))
    print("tables:", sorted(want.items()))
