#!/usr/bin/env python3
"""Writes a company-car register of N cars (default the largest, 32 767) as grossup-cli's JSON
input, for timing and measuring `grossup-cli print company-car` on a full register:

    python3 tools/gen_car_register.py > /tmp/register.json
    /usr/bin/time -v build/grossup-cli print company-car --input /tmp/register.json --pdf /tmp/r.pdf

Every key of every car is filled as a clerk would (the largest input); with --few, each car has
only the five keys of bench/process_times.sh's registers (registration, price, maintenance plan,
distances), drawn from a fixed seed.
"""
import random
import sys

args = [a for a in sys.argv[1:] if a != "--few"]
few = "--few" in sys.argv[1:]
n = int(args[0]) if args else 32767
rng = random.Random(2025)
out = sys.stdout
current = ' "currentCar": %d,' % n if n > 0 else ""
out.write('{"actual3802": 999999999, "autoSplit3802": true,%s "cars": [' % current)
parts = []
for i in range(n):
    sep = "," if i else ""
    if few:
        parts.append('%s{"regNumber": "CA %d", "price": %d, "maintenancePlan": %s, "totalDistance": %d,'
                     ' "businessDistance": %d}' % (
                         sep, 100000 + i, rng.randint(50000, 900000), "true" if rng.random() < 0.5 else "false",
                         rng.randint(0, 60000), rng.randint(0, 20000)))
    else:
        parts.append(
            '%s{"regNumber": "CA %d", "make": "Volkswagen Commercial Veh", "model": "Transporter Kombi 2.0 TDI",'
            ' "yearOfManufacture": "2024", "price": 999999999, "maintenancePlan": true,'
            ' "startDate": "01/03/2024", "endDate": "28/02/2025", "endMileage": 999999999,'
            ' "startMileage": 100000000, "totalDistance": 899999999, "businessDistance": 499999999,'
            ' "logBook": true, "sarsFuelTable": true, "actualFuelEmployee": 999999999,'
            ' "fuelReimbursedEmployer": 999999999, "insuranceEmployee": 999999999,'
            ' "licenceEmployee": 999999999, "maintenanceEmployee": 999999999,'
            ' "fb3802ThisCar": 999999999}' % (sep, 100000 + i))
    if len(parts) >= 4096:
        out.write("".join(parts))
        parts.clear()
out.write("".join(parts))
out.write("]}\n")
