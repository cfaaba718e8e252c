#!/usr/bin/env python3
"""The sales of the first quarter of 2024 from an installation's sample tables, in date order (then sale
number): one line per sale with its number, make and amount, then the count. Read with dbfread, apart from
the program, to check what a generated report prints."""
import datetime
import sys

from dbfread import DBF

folder = sys.argv[1]


def table(name):
    return list(DBF(f"{folder}/{name}.DBF", load=True, char_decode_errors="replace"))


makes = {r["MAKE_ID"]: r["MAKE_NAME"].strip() for r in table("MAKES")}
models = {r["MODEL_ID"]: r["MAKE_ID"] for r in table("MODELS")}
cars = {r["CAR_ID"]: r["MODEL_ID"] for r in table("CARS")}
first, last = datetime.date(2024, 1, 1), datetime.date(2024, 3, 31)
sales = [r for r in table("SALES") if r["SALE_DATE"] and first <= r["SALE_DATE"] <= last]
sales.sort(key=lambda r: (r["SALE_DATE"], r["SALE_ID"]))
for r in sales:
    make = makes.get(models.get(cars.get(r["CAR_ID"])), "")
    print(f"{r['SALE_ID'].strip()}\t{make}\t{r['AMOUNT']:,.2f}")
print(len(sales))
