#!/usr/bin/env bash
# The bash completion of grossup-cli, driven as bash drives it (COMP_WORDS, COMP_CWORD), against
# the built program and against stand-in programs for calls the program may gain (years, --year).
# usage: completion_test.sh COMPLETION_FILE GROSSUP_CLI
set -uo pipefail
completion=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$(realpath "$cli")" "$work/bin/grossup-cli"
export PATH="$work/bin:$PATH" GROSSUP_DATA_DIR="$work/data" LC_ALL=C

# shellcheck source=/dev/null
source "$completion"
failures=0
complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _grossup_cli; printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '; }
expect() { # expected, words...
    local want=$1; shift
    local got; got=$(complete_words "$@")
    if [[ $got != "$want" ]]; then
        echo "FAIL: [$*] completed to '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

# Calls, calculator names, options and their values, keys.
expect "monthly" grossup-cli calc mon
expect "--help --version batch calc chart print years" grossup-cli ""
expect "loan-buster" grossup-cli calc --help loan-b
expect "loan-buster" grossup-cli batch --input data.csv loan-b
expect "af en" grossup-cli print monthly --language ""
expect "--help --input --year" grossup-cli calc monthly --
expect "--help --input --language --pdf --year" grossup-cli print monthly --
expect "--help --input --png --svg --year" grossup-cli chart rozuzeze --
expect "2025 2026 2027" grossup-cli chart rozuzeze --year ""
expect "rozuzeze" grossup-cli chart --year 2027 rozu
expect "salary" grossup-cli batch monthly sal
expect "age,beneficiaries.Mar age,beneficiaries.May" grossup-cli batch annual age,beneficiaries.Ma
expect "cars.N.price" grossup-cli batch company-car cars.N.pr
expect "name" grossup-cli print monthly na
expect "" grossup-cli calc monthly na
expect "" grossup-cli years ""
expect "" grossup-cli --help ""

# Every calculator the program lists, no more.
listed=$("$cli" --help | sed -n '/^calculators:$/,/^$/s/^  \([a-z0-9-]*\) .*/\1/p' | sort | paste -sd' ')
[[ $(echo "$listed" | wc -w) -ge 18 ]] || { echo "FAIL: the program lists too few calculators: $listed"; failures=$((failures + 1)); }
expect "$listed" grossup-cli calc ""

# A program as typed with its folder, not on PATH.
got=$(PATH=/usr/bin:/bin complete_words "$work/bin/grossup-cli" calc mon)
[[ $got == monthly ]] || { echo "FAIL: by path: '$got'"; failures=$((failures + 1)); }

# A program with a years call and --year: the years it lists; with a failing years call, nothing.
# (a folder of its own: writing through the link above would overwrite the built program)
mkdir "$work/stub"
export PATH="$work/stub:$PATH"
cat >"$work/stub/grossup-cli" <<'STUB'
#!/bin/sh
case "$1" in
--help) printf 'usage:\n  grossup-cli calc NAME [--input FILE] [--year YEAR]   one calculation\n  grossup-cli years                           the tax years\n\ncalculators:\n  monthly           Monthly\n' ;;
years) [ -n "${STUB_YEARS_FAIL:-}" ] && exit 2; printf '2025  delivered\n2026  delivered\n2027  /home/u/.local/share/grossup/taxyears/2027.json\n' ;;
esac
STUB
chmod +x "$work/stub/grossup-cli"
expect "calc years" grossup-cli ""
expect "2025 2026 2027" grossup-cli calc monthly --year ""
expect "2027" grossup-cli calc monthly --year 2027
STUB_YEARS_FAIL=1 expect "" grossup-cli calc monthly --year ""
expect "monthly" grossup-cli calc --year 2026 mon

# Under bash-completion proper (the way an interactive shell loads it), files for --input.
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    touch "$work/in.json" "$work/out.pdf"
    got=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; cd "$2";
        COMP_WORDS=(grossup-cli calc --input in); COMP_CWORD=3; _grossup_cli; echo "${COMPREPLY[*]}"' _ "$completion" "$work")
    [[ $got == in.json ]] || { echo "FAIL: --input file: '$got'"; failures=$((failures + 1)); }
fi

if ((failures)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "completion: all cases passed"
