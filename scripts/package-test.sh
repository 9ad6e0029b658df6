#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a
# temporary root (no system install) and, from that root alone, writes a demo
# plant and a report whose pages equal those of the build tree's programs.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build/package/package/*.deb
cpack --preset package >/dev/null
debs=(build/package/package/*.deb)
fail() { echo "package-test: $*" >&2; exit 1; }
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages, not one"
deb=${debs[0]}
echo "package-test: $deb"

# Remaining tags are explained in the package's lintian overrides.
lintian --fail-on error,warning,info --display-info "$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime && mkdir -m 700 "$XDG_RUNTIME_DIR"
root=$work/root
dpkg-deb -x "$deb" "$root"
module=$(find "$root" -name libr213.so)
[ -n "$module" ] || fail "no libr213.so in the package"
export LD_LIBRARY_PATH=${module%/*}
export QT_QPA_PLATFORM=offscreen

version=$(dpkg-deb -f "$deb" Version)
for program in r213-report r213-demo-db backoffice; do
  said=$("$root/usr/bin/$program" --version)
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', the package is $version"
  man -l "$root/usr/share/man/man1/$program.1.gz" >/dev/null || fail "man -l cannot render $program.1.gz"
done
for export in DBSyncXE SetEmpresa Ex_F_RControlePreEmbarqueV2 LibExit; do
  nm -D --defined-only "$module" | grep -qw "$export" || fail "libr213.so lacks the export $export"
done
[ "$(stat -c %a "$root/etc/r213/r213.ini")" = 640 ] || fail "the settings template is not mode 0640"
if grep -Eq '^[[:space:]]*[a-z_]*password[[:space:]]*=' "$root/etc/r213/r213.ini"; then
  fail "the settings template sets a password"
fi

./scripts/demo-settings.sh "$work/r213.ini" >/dev/null
"$root/usr/bin/r213-demo-db" --days 6 --seed 2024 --out "$work/plant.db" --settings "$work/r213.ini" >"$work/shipments.tsv" 2>/dev/null
read -r company date destination _ < <(tail -n +2 "$work/shipments.tsv" | sort -t$'\t' -k5,5nr | head -n 1)
[ -n "${destination:-}" ] || fail "the demo plant has no shipment"

pdf_words() { ./scripts/pdf-words.sh "$1"; }
report() { # program, output stem
  "$1" --db "$work/plant.db" --settings "$work/r213.ini" --company "$company" --date "$date" \
    --destination "$destination" --pdf "$2.pdf" >/dev/null
  pdf_words "$2.pdf" >"$2.words"
}
report "$root/usr/bin/r213-report" "$work/installed"
report build/package/bin/r213-report "$work/built"
cmp -s "$work/installed.words" "$work/built.words" || fail "the installed report's pages differ from the build tree's"
pages=$(grep -c '<page ' "$work/installed.words")
[ "$pages" -gt 1 ] || fail "the report has $pages pages"
echo "package-test: company $company, $date, destination $destination: $pages equal pages from the unpacked package"
