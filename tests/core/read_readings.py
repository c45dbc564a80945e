"""Reads a readings CSV as a user's script would: Python's csv module, every value a number."""
import csv
import sys

UNITS = ("_V", "_A", "_deg", "_W", "_var", "_Wh", "_varh", "_s")

with open(sys.argv[1], newline="") as file:
    rows = list(csv.DictReader(file))
assert rows, "no rows"
for row in rows:
    assert row["phase"] in ("phase1", "phase2", "phase3", "sum"), row
    assert row["wiring"] in ("Star", "Delta", "Monophase"), row
    for key, value in row.items():
        if key.endswith(UNITS) and value != "":
            float(value)
print(len(rows))
