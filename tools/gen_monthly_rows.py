#!/usr/bin/env python3
"""Writes N rows of monthly payroll input as CSV, for timing grossup-cli batch monthly."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
rng = random.Random(2025)
out = sys.stdout
out.write("age,salary,employerMedical,employeeMedical,employerFund,employeeFund,commissions,bonus,"
          "travelAllowance,beneficiaries,startDate,endDate\n")
days = [31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28]
months = [3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2]
lines = []
for i in range(n):
    k = rng.randrange(12)
    m, d = months[k], days[k]
    y = 2024 if m >= 3 else 2025
    first = rng.randint(1, d)
    last = rng.randint(first, d)
    lines.append("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%02d/%02d/%d,%02d/%02d/%d\n" % (
        rng.randint(18, 90), rng.randint(0, 150000), rng.randint(0, 5000), rng.randint(0, 3000),
        rng.randint(0, 10000), rng.randint(0, 10000), rng.randint(0, 20000),
        rng.choice([0, 0, 0, rng.randint(0, 100000)]), rng.randint(0, 8000), rng.randint(0, 6),
        first, m, y, last, m, y))
    if len(lines) >= 10000:
        out.write("".join(lines))
        lines.clear()
out.write("".join(lines))
