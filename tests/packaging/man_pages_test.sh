#!/usr/bin/env bash
# The built man pages: man reads them without a warning (as lintian runs it), and grossup-cli(1)
# names every call, option and calculator the built program's --help names, so the page cannot
# fall behind the program.
# usage: man_pages_test.sh MAN_DIR GROSSUP_CLI
set -uo pipefail
dir=$1
cli=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for page in grossup grossup-cli; do
    [[ -s $dir/$page.1 && -s $dir/$page.1.gz ]] || { fail "$page.1 or $page.1.gz not built"; continue; }
    cmp -s "$dir/$page.1" <(gzip -dc "$dir/$page.1.gz") || fail "$page.1.gz is not $page.1"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$dir/$page.1" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about $page.1: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES "SEE ALSO"; do
        grep -q "^\.SH \"\?$section\"\?\$" "$dir/$page.1" || fail "$page.1 has no $section section"
    done
    grep -q 'GROSSUP_DATA_DIR' "$dir/$page.1" || fail "$page.1 does not name GROSSUP_DATA_DIR"
done

text=$(MANWIDTH=200 man -l "$dir/grossup-cli.1" 2>/dev/null)
help=$("$cli" --help)
# Every option and call on the usage lines, every calculator of the list.
words=$(sed -n 's/^  grossup-cli \(.*\)$/\1/p' <<<"$help" | sed 's/   .*$//' | grep -oE -- '--[a-z-]+|^[a-z]+' | sort -u)
words+=$'\n'$(sed -n '/^calculators:$/,/^$/s/^  \([a-z0-9-]*\) .*/\1/p' <<<"$help")
for w in $words; do
    grep -qw -- "$w" <<<"$text" || fail "grossup-cli(1) does not mention $w"
done
for code in 0 1 2; do
    grep -A40 '^EXIT STATUS' <<<"$text" | grep -qE "^ +$code +" || fail "grossup-cli(1) does not explain exit $code"
done
grep -q "grossup $(sed -n 's/^#define GROSSUP_VERSION_STRING "\(.*\)"/\1/p' "$dir/../generated/core/grossup_version.h")" <<<"$text" ||
    fail "grossup-cli(1) does not carry the project version"

if ((failures)); then
    echo "$failures man page check(s) failed"
    exit 1
fi
echo "man pages: all checks passed"
