#!/usr/bin/env python3
"""The buyers of one region from an installation's sample tables, in buyer number order: one line per
buyer with the name (first and last) and the city. Read with dbfread, apart from the program, to check
what a generated label layout prints."""
import sys

from dbfread import DBF

folder, region = sys.argv[1], sys.argv[2]
buyers = [r for r in DBF(f"{folder}/BUYERS.DBF", load=True, char_decode_errors="replace")
          if r["REGION"].strip() == region]
buyers.sort(key=lambda r: r["BUYER_ID"])
for r in buyers:
    print(f"{r['FIRST_NAME'].rstrip()} {r['LAST_NAME'].strip()}\t{r['CITY'].strip()}")
