#!/usr/bin/env bash
# The main job on the embedded demo database: builds the module, makes a demo
# plant once, picks its busiest shipment and shows the report (the back-office
# host under a display) or writes it to PDF (without one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target r213 backoffice r213-demo-db r213-report

bin=build/release/bin
data=build/demo-data
settings=build/release/lib/r213.ini   # the module reads its settings beside libr213.so
mkdir -p "$data"
./scripts/demo-settings.sh "$settings"

db=$data/plant.db
if [ ! -f "$db" ]; then
  echo "run-demo: generating a 90-day demo plant into $db"
  "$bin/r213-demo-db" --days 90 --seed 2024 --out "$db" --settings "$settings" >"$data/shipments.tsv"
fi
# Busiest shipment: most boxes.
read -r company date destination orders boxes < <(tail -n +2 "$data/shipments.tsv" | sort -t$'\t' -k5,5nr | head -n 1)
echo "run-demo: shipment of company $company on $date to destination $destination ($orders orders, $boxes boxes)"

# Numbers follow the regional settings; the demo plant's are Brazil's.
export LC_ALL=${R213_LOCALE:-pt_BR.UTF-8}

if [ -n "${DISPLAY:-}" ] && [ -z "${R213_HEADLESS:-}" ]; then
  echo "run-demo: opening the back-office host; choose destination $destination and date $date, then Visualiza"
  exec "$bin/backoffice" --db "$db" --settings "$settings" --company "$company" --lib build/release/lib/libr213.so
else
  out=$data/R213-$company-$date-$destination.pdf
  "$bin/r213-report" --db "$db" --settings "$settings" --company "$company" --date "$date" \
    --destination "$destination" --pdf "$out" >/dev/null
  echo "run-demo: report written to $(realpath "$out")"
fi
