#!/usr/bin/env python3
"""Writes data/seed/cities.csv from the reference table of places and peak sun hours.

Usage: tools/make_city_seed.py [reference cities.csv] [output]
Defaults: ../shared/reference/cities.csv and data/seed/cities.csv (run from the repository root).

Keys: provinces are numbered 1, 2, 3, ... in the order of the reference file; the n-th city of
province p gets p * 100 + n. A province has fewer than 100 cities, so the keys never collide, and
re-running the script on the same reference file gives the same keys.
"""
import csv
import sys

HEADER = """\
# The city tree of the delivered database, written by tools/make_city_seed.py.
# Columns: location_id, parent_id (-1 at the top), name, longitude, latitude (decimal degrees,
# GCJ-02, as text with 4 decimals), coefficient (peak sun hours in kWh/m2/day on a horizontal
# surface, as text; empty where no sourced figure exists).
# Keys: provinces 1..34 in file order; the n-th city of province p is p * 100 + n.
# Every row goes into locations. A row goes into suntime when it is a province (parent -1) or
# has a coefficient, so that picking a city in the sunshine tree always gives a real figure.
# Sources: DataV.GeoAtlas centres (via the ChinaGeoJson repository) and the China Daily Solar
# Radiation Dataset (CDSRD, Xi'an University of Architecture and Technology), 1970-2017 means.
"""


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "../shared/reference/cities.csv"
    target = sys.argv[2] if len(sys.argv) > 2 else "data/seed/cities.csv"
    rows = []
    province_id = 0
    city_count = 0
    with open(source, encoding="utf-8", newline="") as f:
        for rec in csv.DictReader(f):
            if rec["city"] == "":
                province_id += 1
                city_count = 0
                rows.append((province_id, -1, rec["province"], rec["longitude"], rec["latitude"], ""))
            else:
                city_count += 1
                if city_count >= 100:
                    sys.exit(f"{rec['province']} has 100 cities or more; the key scheme needs a change")
                rows.append((province_id * 100 + city_count, province_id, rec["city"],
                             rec["longitude"], rec["latitude"], rec["peak_sun_hours"]))
    for row in rows:
        if any("," in str(v) or '"' in str(v) for v in row):
            sys.exit(f"a comma or quote in {row}; the seed format has no quoting")
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
        out.write("location_id,parent_id,name,longitude,latitude,coefficient\n")
        for row in rows:
            out.write(",".join(str(v) for v in row) + "\n")


if __name__ == "__main__":
    main()
