#!/usr/bin/env bash
# The Windows build, in one command: the toolchain (once, cached outside the
# work tree), the cross build of r213.dll, backoffice.exe, r213-report.exe,
# r213-demo-db.exe and the tests into build/windows-i686/bin (a folder that
# runs as it is on a Windows PC), the tests under wine, and the busiest demo
# shipment's report from r213-report.exe compared with the Linux build's.
# Extra arguments go to ctest (-R Settings).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

./scripts/windows-toolchain.sh
prefix="$(./scripts/windows-toolchain.sh --prefix)"
export R213_WINDOWS_PREFIX="$prefix"
echo "windows: toolchain $prefix ($(cat "$prefix/.times"))"
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi

cmake --preset windows-i686 >/dev/null
build_start=$(date +%s)
cmake --build --preset windows-i686 -j "$(nproc)"
echo "windows: cross build in $(( $(date +%s) - build_start )) s"
bin=build/windows-i686/bin
dll=$bin/r213.dll
exports=$(i686-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Ordinal/ { print $NF }' | sort | tr '\n' ' ')
[ "$exports" = "DBSyncXE Ex_F_RControlePreEmbarqueV2 LibExit SetEmpresa " ] || { echo "windows: r213.dll exports: $exports" >&2; exit 1; }
echo "windows: $(file -b "$dll" | cut -d, -f1-2), $(stat -c %s "$dll") bytes, exports $exports"

# The tests, under wine on a virtual display (Qt's windows platform draws).
test_start=$(date +%s)
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/windows-i686 -j "$(nproc)" --output-on-failure "$@" \
  | tee build/windows-i686/ctest.log | grep -E '^[0-9]+% tests passed|tests failed|Total Test time' || true
summary=$(grep -E '^[0-9]+% tests passed' build/windows-i686/ctest.log || echo "no test summary")
echo "windows: tests under wine in $(( $(date +%s) - test_start )) s: $summary"
grep -qE '^100% tests passed' build/windows-i686/ctest.log || exit 1

# The Windows Installer package (msiinfo lists its properties), installed,
# upgraded, run and removed under wine; the report printed through wine's
# printer to a CUPS queue of the test's own; the settings' ACL rules and the
# places in %ProgramData%. These build and run on their own while the rest
# of the suite is ported.
cmake --build --preset windows-i686 -j "$(nproc)" --target msi print_archive r213_windows_places_tests >/dev/null
msi=$(ls build/windows-i686/package/r213-*.msi)
echo "windows: $msi: $(msiinfo export "$msi" Property | awk -F'\t' '$1 == "ProductName" || $1 == "ProductVersion" { printf "%s %s; ", $1, $2 }')"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/windows-i686 --output-on-failure -R 'WindowsPackage|WindowsPrinting|SettingsAcl|WindowsPlaces' \
  | tee build/windows-i686/ctest-package.log | grep -E '^msi:|^wine:|tests passed|tests failed' || true
grep -qE '^100% tests passed' build/windows-i686/ctest-package.log || exit 1

# The same report on both systems: the busiest shipment of a small demo plant.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target r213-report r213-demo-db r213-archive-compare >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./scripts/demo-settings.sh "$work/r213.ini" >/dev/null
build/release/bin/r213-demo-db --days 6 --seed 2024 --out "$work/plant.db" --settings "$work/r213.ini" >"$work/shipments.tsv" 2>/dev/null
read -r company date destination _ < <(tail -n +2 "$work/shipments.tsv" | sort -t$'\t' -k5,5nr | head -n 1)
shipment=(--db "$work/plant.db" --settings "$work/r213.ini" --company "$company" --date "$date" --destination "$destination")
timed() { # label, command...
  local t0 t1
  t0=$(date +%s%N)
  "${@:2}" >/dev/null
  t1=$(date +%s%N)
  echo "$1 $(( (t1 - t0) / 1000000 )) ms"
}
linux_time=$(timed linux build/release/bin/r213-report "${shipment[@]}" --pdf "$work/linux.pdf")
build/release/bin/r213-report "${shipment[@]}" --archive "$work/linux.raf" >/dev/null
wine_time=$(cd "$bin" && xvfb-run -a bash -c '
  ../wine-run r213-report.exe "$@" --archive "$0/windows.raf" >/dev/null
  t0=$(date +%s%N); ../wine-run r213-report.exe "$@" --pdf "$0/windows.pdf" >/dev/null; t1=$(date +%s%N)
  echo "wine $(( (t1 - t0) / 1000000 )) ms"' "$work" "${shipment[@]}")
./scripts/pdf-words.sh "$work/linux.pdf" >"$work/linux.words"
./scripts/pdf-words.sh "$work/windows.pdf" >"$work/windows.words"
worst=$(./scripts/same-pages.sh "$work/linux.words" "$work/windows.words" 0.01)
pages=$(grep -c '<page ' "$work/linux.words")
archives=$(build/release/bin/r213-archive-compare "$work/linux.raf" "$work/windows.raf" 0.01)
echo "windows: company $company, $date, destination $destination: $pages PDF pages with the same words on both systems, boxes within $worst pt; archives: $archives; the report took $linux_time, $wine_time"
echo "windows: done in $(( $(date +%s) - started )) s"
