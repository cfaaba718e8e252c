#!/usr/bin/env python3
"""The sales of the first quarter of 2024 from an installation's sample tables, read with dbfread apart
from the program, to check what a generated report prints. In date order (then sale number): one line per
sale with its number, make and amount, then the count. With --by-make, for each make in alphabetical order
a line "MAKE<tab>name", its sale numbers one a line, and "COUNT<tab>n". With --totals, for each make in
alphabetical order "MAKE<tab>name", "TOTALS<tab>sum of amounts<tab>sum of commissions<tab>count" and
"AVG<tab>average amount", then "GRAND<tab>sum<tab>commissions<tab>count", and a line "MODEL<tab>name" for
each model sold; money as the items' pictures show it (rounded half up)."""
import datetime
import sys
from collections import defaultdict
from decimal import ROUND_HALF_UP, Decimal

from dbfread import DBF

by_make = "--by-make" in sys.argv
totals = "--totals" in sys.argv
folder = [a for a in sys.argv[1:] if not a.startswith("--")][0]


def table(name):
    return list(DBF(f"{folder}/{name}.DBF", load=True, char_decode_errors="replace"))


makes = {r["MAKE_ID"]: r["MAKE_NAME"].strip() for r in table("MAKES")}
models = {r["MODEL_ID"]: r["MAKE_ID"] for r in table("MODELS")}
cars = {r["CAR_ID"]: r["MODEL_ID"] for r in table("CARS")}
first, last = datetime.date(2024, 1, 1), datetime.date(2024, 3, 31)
sales = [r for r in table("SALES") if r["SALE_DATE"] and first <= r["SALE_DATE"] <= last]
sales.sort(key=lambda r: (r["SALE_DATE"], r["SALE_ID"]))


def make_of(r):
    return makes.get(models.get(cars.get(r["CAR_ID"])), "")


def money(value):
    return f"{Decimal(value).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP):,}"


if totals:
    model_names = {r["MODEL_ID"]: r["MODEL_NAME"].strip() for r in table("MODELS")}
    groups = defaultdict(list)
    for r in sales:
        groups[make_of(r)].append(r)
    grand = [Decimal(0), Decimal(0), 0]
    for make in sorted(groups):
        rows = groups[make]
        amount = sum(Decimal(str(r["AMOUNT"])) for r in rows)
        commission = sum(Decimal(str(r["COMMISSION"])) for r in rows)
        print(f"MAKE\t{make}")
        print(f"TOTALS\t{money(amount)}\t{money(commission)}\t{len(rows)}")
        print(f"AVG\t{money(amount / len(rows))}")
        grand = [grand[0] + amount, grand[1] + commission, grand[2] + len(rows)]
    print(f"GRAND\t{money(grand[0])}\t{money(grand[1])}\t{grand[2]}")
    for name in sorted({model_names[cars[r["CAR_ID"]]] for r in sales}):
        print(f"MODEL\t{name}")
elif by_make:
    groups = defaultdict(list)
    for r in sales:
        groups[make_of(r)].append(r)
    for make in sorted(groups):
        print(f"MAKE\t{make}")
        for r in groups[make]:
            print(r["SALE_ID"].strip())
        print(f"COUNT\t{len(groups[make])}")
else:
    for r in sales:
        print(f"{r['SALE_ID'].strip()}\t{make_of(r)}\t{r['AMOUNT']:,.2f}")
    print(len(sales))
