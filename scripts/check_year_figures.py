#!/usr/bin/env python3
"""Fails when a figure of a delivered tax year is typed in src/.

The figures belong in data/taxyears/*.json only. Checked: the rate table's bounds and bases,
the rebates, the medical credits, the retirement-fund cap, the payroll levies (the UIF ceiling;
the one-per-cent rates are too short to tell from any other 1) and the vehicle cost scale. Each
hit is named by file and line. Comments count too: a comment that quotes a year's figure goes
stale with the next year's file.
"""
import json
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
figures = {}  # text as it would be typed -> where it comes from


def add(value, where):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return
    if value == 0:
        return
    text = repr(value) if isinstance(value, float) and value != int(value) else str(int(value))
    # One- and two-digit figures (ages, per cent) are everywhere; they say nothing of a year.
    if len(text.replace(".", "")) < 3:
        return
    figures.setdefault(text, where)


for path in sorted((root / "data" / "taxyears").glob("*.json")):
    year = json.loads(path.read_text())
    name = path.name
    for i, band in enumerate(year.get("rateTable", [])):
        for key in ("from", "to", "base"):
            add(band.get(key), f"{name} rateTable.{i}.{key}")
    for key, value in (year.get("rebates") or {}).items():
        if not key.endswith("Age"):
            add(value, f"{name} rebates.{key}")
    credits = year.get("medicalCredits") or {}
    for key in ("firstTwoMembers", "furtherMember"):
        add(credits.get(key), f"{name} medicalCredits.{key}")
        if isinstance(credits.get(key), int):
            add(2 * credits[key], f"{name} twice medicalCredits.{key}")
    add((year.get("retirementFunds") or {}).get("annualCap"), f"{name} retirementFunds.annualCap")
    for key, value in (year.get("payrollLevies") or {}).items():
        add(value, f"{name} payrollLevies.{key}")
    scale = year.get("vehicleCostScale")
    if isinstance(scale, list):
        for i, row in enumerate(scale):
            for key in ("fixedCost", "fuelRandPerKm", "maintenanceRandPerKm"):
                add(row.get(key), f"{name} vehicleCostScale.{i}.{key}")

pattern = re.compile(r"(?<![\w.])(\d[\d_']*(?:\.\d+)?)(?![\w.])")
hits = []
for src in sorted((root / "src").rglob("*")):
    if src.suffix not in (".h", ".cpp", ".hpp", ".cc"):
        continue
    for number, line in enumerate(src.read_text(errors="replace").splitlines(), 1):
        for m in pattern.finditer(line):
            text = m.group(1).replace("'", "").replace("_", "")
            if text in figures:
                hits.append(f"{src.relative_to(root)}:{number}: {text} ({figures[text]}): {line.strip()}")

if hits:
    print("tax-year figures typed in the source (they belong in data/taxyears):")
    print("\n".join(hits))
    sys.exit(1)
print(f"no tax-year figure in src/ ({len(figures)} figures checked)")
