#!/usr/bin/env bash
# Runs the 32-bit Delphi-style host against r213.dll on a small demo plant
# whose demo user's password holds accents (the connection text travels in
# the ANSI code page): once with the right password, once with a wrong one.
# Usage: run_delphi_host.sh WINE_RUN BIN_DIR WORK_DIR
set -euo pipefail
wine_run=$1 bin=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$bin"
password='Pão-de-Açúcar-é-9'
umask 077
cat >"$work/r213.ini" <<INI
[database]
role=TRIVA_USER
role_password=R$(date +%s%N | sha256sum | head -c 24)
pdv_user=TRIVA\$PDV
pdv_password=p$(date +%N | sha256sum | head -c 12)
[demo]
user=EXPEDICAO
password=$password
INI
"$wine_run" r213-demo-db.exe --days 2 --seed 7 --out "$work/plant.db" --settings "$work/r213.ini" >/dev/null
export R213_SETTINGS="$work/r213.ini"
echo "== the right password"
"$wine_run" delphi_host.exe r213.dll "$work/plant.db" EXPEDICAO "$password"
echo "== a wrong password"
"$wine_run" delphi_host.exe r213.dll "$work/plant.db" EXPEDICAO "Pão-errado" --expect-error
