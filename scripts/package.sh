#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian would (lintian, appstreamcli, desktop-file-validate,
# man), installs it with apt-get, runs the installed programs as a throwaway user with an empty
# home (a calculation and a printout), checks where the files went, that man finds the pages and
# bash the completion, and removes the package and the user again. Any error or warning of the
# checkers fails the run. Run as root (or with sudo available).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ -x "$BUILD_DIR/grossup" ] && [ -x "$BUILD_DIR/grossup-cli" ]; then
  # The man pages and the changelog belong to the build; a build made before they existed lacks them.
  cmake --build "$BUILD_DIR" --target man_pages package_changelog >/dev/null
else
  scripts/build.sh
fi
rm -f "$BUILD_DIR"/grossup_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(realpath "$BUILD_DIR"/grossup_*.deb)
echo "package: $deb"

# lintian, default profile: an error or a warning fails (an override needs a comment saying why).
rc=0
lint=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || rc=$?
lint=$(printf '%s\n' "$lint" | grep -v '^running with root privileges' || true)
[ -z "$lint" ] || printf '%s\n' "$lint"
if [ "$rc" -ne 0 ] || printf '%s\n' "$lint" | grep -q '^[EW]: '; then
  echo "lintian: the package has errors or warnings (above)" >&2
  exit 1
fi
echo "lintian: no errors, no warnings"

# The files as the package holds them.
tree=$(mktemp -d /tmp/grossup-deb-XXXXXX)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
metainfo=("$tree"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || { echo "no AppStream metainfo in the package" >&2; exit 1; }
# --strict: fail on anything above pedantic; --no-net: the screenshot addresses are not fetched.
appstreamcli validate --no-net --strict --pedantic "${metainfo[@]}"
# The tree as a whole: the metainfo's desktop entry and icon are where it says.
appstreamcli validate-tree --no-net --strict --pedantic "$tree"
# desktop-file-validate exits 0 on warnings and hints: any line it prints fails the check.
out=$(desktop-file-validate "$tree"/usr/share/applications/*.desktop 2>&1) || true
[ -z "$out" ] || { echo "desktop-file-validate: $out" >&2; exit 1; }
for page in grossup grossup-cli; do
  f="$tree/usr/share/man/man1/$page.1.gz"
  [ -f "$f" ] || { echo "no man page $page(1) in the package" >&2; exit 1; }
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$f" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "man $page(1): $out" >&2; exit 1; }
done
[ -f "$tree/usr/share/bash-completion/completions/grossup-cli" ] || { echo "no bash completion" >&2; exit 1; }
echo "appstreamcli, desktop-file-validate, man: no errors, no warnings"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if dpkg-query -W -f='${Status}' grossup 2>/dev/null | grep -q "install ok installed"; then
  echo "grossup is already installed here; not touching it" >&2
  exit 1
fi
user="grossup-try-$$"
home=$(mktemp -d /tmp/grossup-home-XXXXXX)
cleanup() {
  $SUDO userdel "$user" 2>/dev/null || true
  $SUDO rm -rf "$home"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq grossup >/dev/null 2>&1 || true
  rm -rf "$tree"
}
trap cleanup EXIT

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
$SUDO useradd --home-dir "$home" --no-create-home --shell /bin/sh "$user"
$SUDO chown "$user" "$home"
# Nothing of this shell's environment reaches the user (GROSSUP_DATA_DIR above all).
as_user() { $SUDO runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }

input='{"age": 40, "salary": 20000, "employeeUIF": 1, "employerUIF": 1, "uifLimit": 17712}'
out=$(echo "$input" | as_user grossup-cli calc monthly)
echo "$out" | grep -q '"totalTaxDeduction": 2183.08' || { echo "unexpected result: $out" >&2; exit 1; }
echo "$input" | as_user grossup-cli print monthly --language en --pdf "$home/monthly.pdf"
pdftotext "$home/monthly.pdf" - | grep -q "Monthly" || { echo "the printout lacks its heading" >&2; exit 1; }

data="$home/.local/share/grossup"
for f in Settings.db Crysprin.db; do
  [ -f "$data/$f" ] || { echo "no $f in $data" >&2; exit 1; }
done
[ ! -e /usr/share/grossup/Crysprin.db ] || { echo "a store was written beside the installed files" >&2; exit 1; }
grep -q '^Exec=grossup$' /usr/share/applications/grossup.desktop
# What an installed user gets: `man grossup-cli`, and Tab completion loaded by bash-completion
# on first use of the command, as an interactive shell does.
as_user man -w grossup-cli >/dev/null && as_user man grossup-cli 2>/dev/null | grep -q 'GROSSUP_DATA_DIR' ||
  { echo "man grossup-cli does not show the page" >&2; exit 1; }
completed=$(as_user bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader grossup-cli; COMP_WORDS=(grossup-cli calc mon); COMP_CWORD=2
  $(complete -p grossup-cli | sed "s/.*-F \([^ ]*\) .*/\1/") grossup-cli mon calc; echo "${COMPREPLY[*]}"')
[ "$completed" = monthly ] || { echo "grossup-cli calc mon<Tab> gave '$completed'" >&2; exit 1; }
[ -x /usr/bin/grossup ] && [ -f /usr/share/grossup/gx2025Help.pdf ] && [ -f /usr/share/grossup/Mural.jpg ]

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq grossup >/dev/null
[ ! -e /usr/bin/grossup-cli ] && [ ! -d /usr/share/grossup ] || { echo "files left after removal" >&2; exit 1; }
echo "package: installed, ran as $user (calc, print, man, completion), removed"
