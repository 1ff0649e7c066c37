#!/usr/bin/env bash
# Fails when an #include points up the layers. Lowest first:
#   taxengine < core < store < calc < (payroll, salarypackage, vehicle, business models)
#   widgets, report < printing < subsystem windows < shell < app
# Only app/ (and cli/) may name every subsystem; the shell names none.
set -euo pipefail
cd "$(dirname "$0")/.."
SUBSYSTEMS='payroll|salarypackage|vehicle|business'
fail=0
check() { # folder, forbidden include prefixes (extended regex), why
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($2)/" "src/$1" 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "layer violation: src/$1 must not include $3:"
        echo "$hits"
        fail=1
    fi
}
check taxengine "core|store|calc|shell|printing|widgets|report|app|cli|$SUBSYSTEMS" "anything above the tax engine"
check core "store|calc|shell|printing|widgets|report|app|cli|$SUBSYSTEMS" "the stores, adapters, shell, Qt layers or a subsystem"
check store "calc|shell|printing|widgets|report|app|cli|$SUBSYSTEMS" "the adapters, shell, Qt layers or a subsystem"
check calc "shell|printing|widgets|report|app|cli|$SUBSYSTEMS" "the shell, Qt layers or a subsystem"
check widgets "calc|shell|printing|report|app|cli|$SUBSYSTEMS" "the shell, the print path or a subsystem"
check report "calc|shell|printing|widgets|app|cli|$SUBSYSTEMS" "the shell, the widgets or a subsystem"
check charts "calc|shell|printing|widgets|report|app|cli|$SUBSYSTEMS" "the shell, the widgets, the print path or a subsystem"
check printing "calc|shell|app|cli|$SUBSYSTEMS" "the shell or a subsystem"
check shell "app|cli|$SUBSYSTEMS" "a subsystem or the composition"
# A subsystem's models are Qt-free and know no other subsystem's windows, the shell or the app.
for s in payroll salarypackage vehicle business; do
    [ -d "src/$s" ] || continue
    others=$(echo "$SUBSYSTEMS" | tr '|' '\n' | grep -vx "$s" | paste -sd'|')
    hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(shell|app|cli)/' "src/$s" || true)
    hits+=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($others)/" "src/$s" || true)
    hits+=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(widgets|printing|report)/' --exclude-dir=ui "src/$s" || true)
    if [ -n "$hits" ]; then
        echo "layer violation in src/$s:"
        echo "$hits"
        fail=1
    fi
done
# Qt stays out of every Qt-free folder (the build enforces it too; this names the file).
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' src/taxengine src/core src/store src/calc src/cli src/shell/*.h src/shell/*.cpp $(for s in payroll salarypackage vehicle business; do [ -d src/$s ] && find src/$s -maxdepth 1 -name '*.[hc]*'; done) 2>/dev/null | grep -vE '^src/cli/(print|chart).cpp' || true)
if [ -n "$hits" ]; then
    echo "Qt included in a Qt-free file:"
    echo "$hits"
    fail=1
fi
[ $fail -eq 0 ] && echo "layers: no include points up"
exit $fail
