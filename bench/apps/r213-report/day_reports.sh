#!/usr/bin/env bash
# A whole day's reports: one `r213-report --all --pdf-dir` against one
# `r213-report --pdf` per destination run one after the other, on the busiest
# day (company and date with the most boxes) of the 90-day demo plant.
# Usage: bench/apps/r213-report/day_reports.sh [WORK_FOLDER]
# after: cmake --preset release -DR213_BENCH=ON && cmake --build --preset release
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
bin=${R213_BIN:-$root/build/release/bin}
work=${1:-$(mktemp -d)}
mkdir -p "$work"
settings=$work/r213.ini
db=$work/plant.db
"$root/scripts/demo-settings.sh" "$settings" >"$work/settings.log"
[ -f "$db" ] || "$bin/r213-demo-db" --days 90 --seed 2024 --out "$db" --settings "$settings" >"$work/shipments.tsv"

read -r company date < <(tail -n +2 "$work/shipments.tsv" |
  awk -F'\t' '{ boxes[$1 "\t" $2] += $5 } END { for (day in boxes) print boxes[day] "\t" day }' |
  sort -t$'\t' -k1,1nr -k2,2n -k3,3 | head -n 1 | cut -f2,3)
destinations=$(awk -F'\t' -v c="$company" -v d="$date" '$1 == c && $2 == d { print $3 }' "$work/shipments.tsv")
common=(--db "$db" --settings "$settings" --company "$company" --date "$date")
rm -rf "$work/all" "$work/each" && mkdir -p "$work/all" "$work/each"

now() { date +%s.%N; }
start=$(now)
"$bin/r213-report" "${common[@]}" --all --pdf-dir "$work/all" >"$work/all.log"
middle=$(now)
for d in $destinations; do
  "$bin/r213-report" "${common[@]}" --destination "$d" --pdf "$work/each/$d.pdf" >>"$work/each.log"
done
end=$(now)

echo "company $company, $date: $(echo "$destinations" | wc -w) destinations; $(tail -n 1 "$work/all.log")"
awk -v a="$start" -v m="$middle" -v e="$end" 'BEGIN {
  all = m - a; each = e - m
  printf "--all once: %.2f s; once per destination: %.2f s; ratio %.2f\n", all, each, each / all }'
