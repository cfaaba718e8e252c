"""Checks the merge files of a table against dbfread's reading of the table.

usage: merge.py word|generic FILE TABLE FIELDS
word: read with the csv module; the header holds the upper-case names, the rows dbfread's values with
double quotes turned into apostrophes, every line ends with CR LF.
generic: the file must equal what the writer below makes of the table's rows.
Numbers are written with the field's decimals, dates as MM/DD/YY, logicals as True/False."""
import csv
import io
import sys

from dbfread import DBF

kind, path, table, n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
dbf = DBF(table, ignore_missing_memofile=True, raw=False)
fields = dbf.fields[:n]


def plain(f, v):
    if v is None:
        return ""
    if f.type == "L":
        return "True" if v else "False"
    if f.type in "NFY":
        return f"{v:.{f.decimal_count}f}"
    if f.type == "D":
        return v.strftime("%m/%d/%y")
    if f.type == "I":
        return str(v)
    return ""


def text(v):
    return (v if isinstance(v, str) else (v or b"").decode("latin-1")).strip()


data = open(path, "rb").read()
rows = list(dbf)
if kind == "word":
    lines = data.split(b"\r\n")
    assert lines[-1] == b"", "every line ends with CR LF"
    got = list(csv.reader(io.StringIO(data.decode("latin-1"), newline="")))
    want = [[f.name.upper() for f in fields]]
    for r in rows:
        want.append([text(r[f.name]).replace('"', "'") if f.type in "CM" else plain(f, r[f.name]) for f in fields])
    print("OK" if got == want else f"file: {got}\ntable: {want}")
else:
    out = []
    for r in rows:
        cells = []
        for f in fields:
            if f.type not in "CM":
                cells.append(plain(f, r[f.name]))
                continue
            t = text(r[f.name])
            if ('"' in t and "'" in t) or "\n" in t or "\r" in t:
                cells.append('"' + t.replace('"', '""') + '"')
            elif '"' in t:
                cells.append("'" + t + "'")
            elif "'" in t or "," in t:
                cells.append('"' + t + '"')
            else:
                cells.append(t)
        out.append(",".join(cells) + "\r\n")
    want = "".join(out).encode("latin-1")
    print("OK" if data == want else f"file: {data!r}\nwant: {want!r}")
