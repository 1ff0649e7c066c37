#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, runs the installed programs as a
# throwaway user with an empty home (a calculation and a printout), checks where the files went,
# and removes the package and the user again. Run as root (or with sudo available).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
[ -x "$BUILD_DIR/grossup" ] && [ -x "$BUILD_DIR/grossup-cli" ] || scripts/build.sh
rm -f "$BUILD_DIR"/grossup_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(realpath "$BUILD_DIR"/grossup_*.deb)
echo "package: $deb"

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
[ -x /usr/bin/grossup ] && [ -f /usr/share/grossup/gx2025Help.pdf ] && [ -f /usr/share/grossup/Mural.jpg ]

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq grossup >/dev/null
[ ! -e /usr/bin/grossup-cli ] && [ ! -d /usr/share/grossup ] || { echo "files left after removal" >&2; exit 1; }
echo "package: installed, ran as $user (calc and print), removed"
