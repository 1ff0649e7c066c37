#!/usr/bin/env bash
# Whole-process timings of grossup-cli, as ratios in one run on this machine:
#   calc monthly against a C program that only reads standard input and writes one line;
#   batch monthly on generated rows against mawk reading and writing the same file, one thread
#   and --jobs 2, with peak memory; calc company-car --lines on generated registers.
# Usage: bench/process_times.sh [BUILD_DIR] [ROWS]   (needs hyperfine, mawk, python3)
# On a shared machine run it at low load; the CPU times (user + sys) are steadier than wall times.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rows=${2:-1000000}
work=$(mktemp -d /tmp/grossup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export GROSSUP_DATA_DIR="$work/data"
mkdir -p "$GROSSUP_DATA_DIR"
cli="$build/grossup-cli"

cc -O2 -o "$work/reference" "$here/process/reference.c"
echo '{"age": 40, "salary": 20000}' > "$work/monthly.json"
"$cli" calc monthly --input "$work/monthly.json" > /dev/null # the settings store made once

echo "== calc monthly as a whole process, against the C reference"
hyperfine -N -w 10 -r "${RUNS:-200}" --export-json "$work/calc.json" \
  "$cli calc monthly --input $work/monthly.json" "$work/reference $work/monthly.json" >/dev/null
python3 - "$work/calc.json" <<'PY'
import json, sys, statistics
r = json.load(open(sys.argv[1]))["results"]
med = [statistics.median(x["times"]) * 1000 for x in r]
print(f"calc monthly: median {med[0]:.2f} ms, user+sys {1000*(r[0]['user']+r[0]['system']):.2f} ms")
print(f"C reference:  median {med[1]:.2f} ms, user+sys {1000*(r[1]['user']+r[1]['system']):.2f} ms")
print(f"ratio of medians: {med[0]/med[1]:.2f}x")
PY

echo "== batch monthly, $rows rows"
python3 "$here/../tools/gen_monthly_rows.py" "$rows" > "$work/rows.csv"
t() { /usr/bin/time -f "%e s wall, %U s user, %S s sys, %M KB peak" "$@"; }
echo -n "mawk:          "; t mawk -F, '{s+=$2; print $0","s}' "$work/rows.csv" 2>&1 >/dev/null | tail -1
echo -n "batch:         "; t "$cli" batch monthly --input "$work/rows.csv" 2>&1 >/dev/null | tail -1
echo -n "batch --jobs 2:"; t "$cli" batch monthly --jobs 2 --input "$work/rows.csv" 2>&1 >/dev/null | tail -1

echo "== calc company-car --lines, 100000 registers of 1-5 cars"
python3 - > "$work/cars.jsonl" <<'PY'
import json, random
rng = random.Random(2025)
for i in range(100000):
    cars = [{"regNumber": f"CA {i}-{k}", "price": rng.randint(50000, 900000),
             "maintenancePlan": rng.random() < 0.5, "totalDistance": rng.randint(0, 60000),
             "businessDistance": rng.randint(0, 20000)} for k in range(rng.randint(1, 5))]
    print(json.dumps({"actual3802": rng.randint(0, 200000), "cars": cars}))
PY
for j in 1 2; do
  echo -n "--jobs $j:      "; t "$cli" calc company-car --lines --jobs $j --input "$work/cars.jsonl" 2>&1 >/dev/null | tail -1
done
