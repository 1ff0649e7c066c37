#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each for a bounded time on a corpus seeded from tests/cases/*.json and data/*.rpt.
#   scripts/fuzz.sh            CI: 40 s a target
#   scripts/fuzz.sh 1800       by hand: 30 minutes a target (run it under nice -n 19)
#   scripts/fuzz.sh 60 calc    one target (calc batch template date amount year_file)
#   FUZZ_SECONDS_date=1500 scripts/fuzz.sh 300    one target's time of its own
#   FUZZ_TIMEOUT=60 ...        seconds one input may take (raise it on a starved, niced run)
# An input that breaks a target is kept in $BUILD_DIR/artifacts/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-40}
ONLY=${2:-}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
CXX_FUZZ=${CXX_FUZZ:-clang++-14}
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
if [ -z "${SKIP_BUILD:-}" ] && [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
    -DGROSSUP_FUZZ=ON -DGROSSUP_BENCH=OFF -DCMAKE_CXX_FLAGS="$FLAGS" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
fi
[ -n "${SKIP_BUILD:-}" ] || cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target fuzz_targets

CORPUS="$BUILD_DIR/corpus"
mkdir -p "$CORPUS"/{calc,batch,template,date,amount,year_file} "$BUILD_DIR/artifacts"
"$BUILD_DIR/fuzz_seeds" tests/cases "$CORPUS"
cp data/*.rpt "$CORPUS/template/"
cp data/taxyears/*.json "$CORPUS/year_file/"
for d in 01/03/2024 28/02/2025 29/02/2024 1/1/2000 31/04/2024 00/00/0000 12/12/99999 "01/03/2024 "; do
  printf '%s' "$d" > "$CORPUS/date/seed-$(printf '%s' "$d" | md5sum | cut -c1-8)"
done

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
total=0
failed=()
# First byte: the field's decimals (0 whole rand .. 3); the rest: the typed text.
for a in $'\x0215000' $'\x0215 000' $'\x0215,000' $'\x027,500.50' $'\x027 500,50' $'\x021,5' $'\x0030000.00' \
         $'\x0030000.50' $'\x021.2.3' $'\x02R 15 000,00' $'\x03-1,000' $'\x01 1 250 000.5'; do
  printf '%s' "$a" > "$CORPUS/amount/seed-$(printf '%s' "$a" | md5sum | cut -c1-8)"
done

for t in calc batch template date amount year_file; do
  [ -n "$ONLY" ] && [ "$ONLY" != "$t" ] && continue
  log="$BUILD_DIR/fuzz_$t.log"
  own="FUZZ_SECONDS_$t"
  secs=${!own:-$SECONDS_EACH}
  echo "== fuzz_$t: $secs s"
  if "$BUILD_DIR/fuzz_$t" -max_total_time="$secs" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$t-" "$CORPUS/$t" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    total=$((total + runs))
    echo "   $runs inputs, no fault"
  else
    failed+=("$t")
    grep -E 'invariant broken|ERROR: |SUMMARY|runtime error|Test unit written' "$log" | head -20 || tail -30 "$log"
  fi
done
echo "fuzz: $total inputs executed in total; faults: ${#failed[@]} ${failed[*]:-}"
[ ${#failed[@]} -eq 0 ]
