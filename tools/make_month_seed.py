#!/usr/bin/env python3
"""Writes data/seed/sunmonths.csv from the reference table of monthly sunshine.

Usage: tools/make_month_seed.py [reference cities_monthly.csv] [city seed] [output]
Defaults: ../shared/reference/cities_monthly.csv, data/seed/cities.csv and
data/seed/sunmonths.csv (run from the repository root).

A city of the reference table is found in the city seed by its province and name, so the rows
carry the same location_id as suntime and locations. Run tools/make_city_seed.py first.
"""
import csv
import sys

HEADER = """\
# Monthly mean daily sunshine of the cities, written by tools/make_month_seed.py.
# Columns: location_id (as in data/seed/cities.csv), m01..m12: the mean daily global
# irradiation on the horizontal in January to December, kWh/m2/day (equal to peak sun hours),
# 2 decimals. One row per city with a coefficient; their day-weighted mean is the coefficient.
# Source: the same station series as the coefficients (China Daily Solar Radiation Dataset,
# CDSRD, Xi'an University of Architecture and Technology), 1970-2017 monthly means.
"""
MONTHS = [f"m{m:02d}" for m in range(1, 13)]


def city_keys(seed_path):
    lines = [l for l in open(seed_path, encoding="utf-8") if not l.startswith("#")]
    rows = list(csv.DictReader(lines))
    provinces = {r["location_id"]: r["name"] for r in rows if r["parent_id"] == "-1"}
    keys = {}
    for r in rows:
        if r["parent_id"] != "-1":
            keys[(provinces[r["parent_id"]], r["name"])] = int(r["location_id"])
    return keys


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "../shared/reference/cities_monthly.csv"
    seed = sys.argv[2] if len(sys.argv) > 2 else "data/seed/cities.csv"
    target = sys.argv[3] if len(sys.argv) > 3 else "data/seed/sunmonths.csv"
    keys = city_keys(seed)
    rows = []
    with open(source, encoding="utf-8", newline="") as f:
        for rec in csv.DictReader(f):
            key = (rec["province"], rec["city"])
            if key not in keys:
                sys.exit(f"{key} is not in {seed}")
            values = [rec[m] for m in MONTHS]
            for v in values:
                float(v)  # every month has a figure
            rows.append([keys[key]] + values)
    rows.sort(key=lambda r: r[0])
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
        out.write("location_id," + ",".join(MONTHS) + "\n")
        for row in rows:
            out.write(",".join(str(v) for v in row) + "\n")


if __name__ == "__main__":
    main()
