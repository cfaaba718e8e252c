#!/usr/bin/env python3
"""The sales amounts of 2024 by make and sale month from an installation's sample tables, read with
dbfread apart from the program, to check what the cross-tab stripes print: one line per make in
alphabetical order, the make and then the twelve monthly sums as the picture 999,999,999 prints them (empty for no sales), tab-separated."""
import sys
from collections import defaultdict
from decimal import Decimal

from dbfread import DBF

folder = sys.argv[1]


def table(name):
    return list(DBF(f"{folder}/{name}.DBF", load=True, char_decode_errors="replace"))


makes = {r["MAKE_ID"]: r["MAKE_NAME"].strip() for r in table("MAKES")}
models = {r["MODEL_ID"]: r["MAKE_ID"] for r in table("MODELS")}
cars = {r["CAR_ID"]: r["MODEL_ID"] for r in table("CARS")}
sums = defaultdict(lambda: [Decimal(0)] * 12)
for r in table("SALES"):
    d = r["SALE_DATE"]
    if not d or d.year != 2024:
        continue
    make = makes.get(models.get(cars.get(r["CAR_ID"])), "")
    sums[make][d.month - 1] += Decimal(str(r["AMOUNT"]))
for make in sorted(sums):
    print("\t".join([make] + [f"{v:,.0f}" if v else "" for v in sums[make]]))
