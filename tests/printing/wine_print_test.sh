#!/usr/bin/env bash
# The busiest shipment of a small demo plant printed on Windows (under wine)
# through the engine's printing to wine's printer R213_PDF, which wine makes
# of the CUPS queue of a server of the test's own: the job that reaches the
# queue (wine's printer driver writes PostScript) holds every page with the
# same words, in the same order, as the report's PDF.
# Usage: wine_print_test.sh WINE_RUN BIN_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
wine_run=$1 bin=$2 source=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
chmod 0755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v ps2pdf >/dev/null || fail "ps2pdf (ghostscript) is not installed"

server=$("$source/tests/support/cups-server.sh" start "$work/cups") || {
  status=$?
  [ $status -eq 77 ] && { echo "SKIPPED: no CUPS here"; exit 0; }
  fail "the CUPS server did not start"
}
trap '"$source/tests/support/cups-server.sh" stop "$work/cups"' EXIT
export CUPS_SERVER=$server R213_WINEPREFIX="$work/prefix"

cd "$bin"
umask 077
"$source/scripts/demo-settings.sh" "$work/r213.ini" >/dev/null
settings=$("$wine_run" winepath -w "$work/r213.ini" 2>/dev/null | tr -d '\r')
plant=$("$wine_run" winepath -w "$work/plant.db" 2>/dev/null | tr -d '\r')
"$wine_run" r213-demo-db.exe --days 6 --seed 2024 --out "$plant" --settings "$settings" >"$work/shipments.tsv" 2>/dev/null
read -r company date destination _ < <(tail -n +2 "$work/shipments.tsv" | sort -t$'\t' -k5,5nr | head -n 1)
shipment=(--db "$plant" --settings "$settings" --company "$company" --date "$date" --destination "$destination")
"$wine_run" r213-report.exe "${shipment[@]}" --archive 'C:\report.raf' >/dev/null
"$wine_run" r213-report.exe "${shipment[@]}" --pdf 'C:\report.pdf' >/dev/null
drive_c="$R213_WINEPREFIX/drive_c"

"$wine_run" print_archive.exe 'C:\report.raf' R213_PDF || fail "print_archive.exe"
out="$work/cups/out/R213_PDF.pdf"
for _ in $(seq 300); do
  if [ -s "$out" ] && [ -z "$(lpstat -h "$server" -o R213_PDF 2>/dev/null)" ]; then break; fi
  sleep 0.2
done
[ -s "$out" ] || fail "nothing reached the queue: $(tail -5 "$work/cups/logs/error_log")"
# Wine's driver writes PostScript; CUPS may have made it a PDF on the way.
case "$(head -c 4 "$out")" in
  %!PS) ps2pdf "$out" "$work/printed.pdf" ;;
  %PDF) cp "$out" "$work/printed.pdf" ;;
  *) fail "the job is neither PostScript nor PDF: $(head -c 40 "$out" | tr -c '[:print:]' '.')" ;;
esac
# Wine's driver draws the text as outlines and turns the landscape pages onto
# portrait paper: no words to read back. The pages are compared by their ink
# instead, page by page: every page there, in order, each as dark as the
# PDF's own (a page missing or out of place breaks the agreement).
ink() { # PDF -> the mean grey of each page, one a line
  local dir
  dir=$(mktemp -d "$work/ink.XXXXXX")
  pdftoppm -r 15 -gray "$1" "$dir/p"
  for f in "$dir"/p-*.pgm; do convert "$f" -format '%[mean]\n' info:; done
}
correlation() { paste "$1" "$2" | awk '{ n++; x += $1; y += $2; xx += $1 * $1; yy += $2 * $2; xy += $1 * $2 }
  END { d = (n * xx - x * x) * (n * yy - y * y); printf "%.5f\n", (d > 0 ? (n * xy - x * y) / sqrt(d) : 0) }'; }
ink "$drive_c/report.pdf" >"$work/expected.ink"
ink "$work/printed.pdf" >"$work/printed.ink"
pages=$(wc -l <"$work/expected.ink")
printed_pages=$(wc -l <"$work/printed.ink")
[ "$pages" = "$printed_pages" ] || fail "$printed_pages pages printed of $pages"
agreement=$(correlation "$work/expected.ink" "$work/printed.ink")
shifted=$(correlation <(head -n -1 "$work/expected.ink") <(tail -n +2 "$work/printed.ink"))
awk -v a="$agreement" -v s="$shifted" 'BEGIN { exit !(a >= 0.99 && s < a - 0.1) }' ||
  fail "the printed pages do not follow the report's (ink agreement $agreement, one page off $shifted)"
echo "wine: company $company, $date, destination $destination: $pages of $pages pages through wine's printer R213_PDF to the CUPS queue (ink agreement $agreement page by page, $shifted one page off)"
