#!/usr/bin/env bash
# A whole day's reports: one `r213-report --all --pdf-dir` against one
# `r213-report --pdf` per destination run one after the other, on the busiest
# day (company and date with the most boxes) of the 90-day demo plant. The two
# run alternately RUNS times (default 5); their medians and ratio are printed.
# Usage: [RUNS=N] [COMPANY=N DATE=YYYY-MM-DD] bench/apps/r213-report/day_reports.sh [WORK_FOLDER]
# (COMPANY and DATE pick another day of the plant.)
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
company=${COMPANY:-$company}
date=${DATE:-$date}
destinations=$(awk -F'\t' -v c="$company" -v d="$date" '$1 == c && $2 == d { print $3 }' "$work/shipments.tsv")
common=(--db "$db" --settings "$settings" --company "$company" --date "$date")
rm -rf "$work/all" "$work/each" && mkdir -p "$work/all" "$work/each"

# Wall time and CPU time (user + system, which other load on the machine disturbs less).
TIMEFORMAT='%R %U %S'
allRun() { "$bin/r213-report" "${common[@]}" --all --pdf-dir "$work/all" >"$work/all.log" 2>"$work/all.err"; }
eachRun() {
  for d in $destinations; do
    "$bin/r213-report" "${common[@]}" --destination "$d" --pdf "$work/each/$d.pdf" >"$work/each.log" 2>"$work/each.err"
  done
}
: >"$work/all.times" && : >"$work/each.times"
for _ in $(seq "${RUNS:-5}"); do
  { time allRun; } 2>>"$work/all.times"
  { time eachRun; } 2>>"$work/each.times"
done
# The medians of wall and CPU times, in seconds.
medians() {
  awk '{ print $1, $2 + $3 }' "$1" | sort -n -k1,1 | awk '{ w[NR] = $1 } END { printf "%s ", w[int((NR + 1) / 2)] }'
  awk '{ print $2 + $3 }' "$1" | sort -n | awk '{ c[NR] = $1 } END { print c[int((NR + 1) / 2)] }'
}

read -r allWall allCpu < <(medians "$work/all.times")
read -r eachWall eachCpu < <(medians "$work/each.times")
echo "company $company, $date: $(echo "$destinations" | wc -w) destinations; $(tail -n 1 "$work/all.log")"
awk -v aw="$allWall" -v ac="$allCpu" -v ew="$eachWall" -v ec="$eachCpu" -v runs="${RUNS:-5}" 'BEGIN {
  printf "medians of %d runs, wall (CPU):\n", runs
  printf "  --all once:                 %.2f s (%.2f s)\n", aw, ac
  printf "  --pdf once per destination: %.2f s (%.2f s)\n", ew, ec
  printf "  ratio %.2f (CPU %.2f)\n", ew / aw, ec / ac }'
