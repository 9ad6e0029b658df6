#!/usr/bin/env bash
# The Windows Installer package under wine, in a wine prefix of its own, as an
# office's IT would use it: an older version installed silently, the
# settings filled in %ProgramData%\R213\r213.ini, the package upgrading it
# (the older product gone, the filled settings kept), the installed
# r213-report.exe writing a report with those settings and the Delphi-style
# test host, from a folder of its own, loading the installed r213.dll;
# then a silent uninstall that leaves only the filled settings.
# Usage: windows_msi_test.sh WINE_RUN MSI DELPHI_HOST WORK_DIR
set -euo pipefail
wine_run=$1 msi=$2 delphi_host=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
export R213_WINEPREFIX="$work/prefix" WINEDEBUG=-all
unset R213_SETTINGS
fail() { echo "FAIL: $*" >&2; exit 1; }
wine_path() { "$wine_run" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
drive_c="$R213_WINEPREFIX/drive_c"

# An older version of the same package: another product code, a lower version.
cp "$msi" "$work/new.msi"
cp "$msi" "$work/old.msi"
msibuild "$work/old.msi" -q "UPDATE \`Property\` SET \`Value\` = '0.0.1' WHERE \`Property\` = 'ProductVersion'"
msibuild "$work/old.msi" -q "UPDATE \`Property\` SET \`Value\` = '{00000000-0000-4000-8000-000000213001}' WHERE \`Property\` = 'ProductCode'"
properties=$(msiinfo export "$work/new.msi" Property)
grep -q "^ProductVersion" <<<"$properties" || fail "msiinfo lists no ProductVersion"
new_code=$(awk -F'\t' '$1 == "ProductCode" { print $2 }' <<<"$properties" | tr -d '\r')

echo "== install the older version"
"$wine_run" msiexec /i "$(wine_path "$work/old.msi")" /qn || fail "msiexec /i old.msi"
program="$drive_c/Program Files/R213"
settings="$drive_c/ProgramData/R213/r213.ini"
for f in r213.dll Qt6Core.dll platforms/qwindows.dll backoffice.exe r213-report.exe r213-demo-db.exe; do
  [ -f "$program/$f" ] || fail "not installed: $f"
done
[ -f "$settings" ] || fail "no settings template in ProgramData"
grep -q '^;role_password=' "$settings" || fail "the settings template is not the commented one"
[ -d "$drive_c/ProgramData/R213/LogPDV" ] || fail "no log folder in ProgramData"
menu=$(find "$drive_c" -name 'R213 Back-office.lnk' | head -1)
[ -n "$menu" ] || fail "no Start-menu entry"

echo "== IT fills the settings"
password='Pão-de-Açúcar-é-9'
cat >"$settings" <<INI
[database]
role=TRIVA_USER
role_password=R$(date +%s%N | sha256sum | head -c 24)
pdv_user=TRIVA\$PDV
pdv_password=p$(date +%N | sha256sum | head -c 12)
[demo]
user=EXPEDICAO
password=$password
database=C:\\ProgramData\\R213\\plant.db
INI
cp "$settings" "$work/filled.ini"

echo "== upgrade"
"$wine_run" msiexec /i "$(wine_path "$work/new.msi")" /qn || fail "msiexec /i (upgrade)"
uninstall=$("$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | tr -d '\r')
grep -qi "$new_code" <<<"$uninstall" || fail "the new version is not registered"
grep -qi '00000000-0000-4000-8000-000000213001' <<<"$uninstall" && fail "the older version is still installed"
cmp -s "$settings" "$work/filled.ini" || fail "the upgrade changed the filled settings"
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
path=$("$wine_run" reg query "$environment" /v PATH 2>/dev/null | tr -d '\r')
grep -qi 'Program Files\\R213' <<<"$path" || fail "the program folder is not on the system's PATH: $path"

echo "== the installed programs, with the settings from ProgramData"
cd "$program"
"$wine_run" r213-demo-db.exe --days 6 --seed 2024 --out 'C:\ProgramData\R213\plant.db' --settings 'C:\ProgramData\R213\r213.ini' \
  >"$work/shipments.tsv" 2>"$work/demo-db.err" || { cat "$work/demo-db.err" >&2; fail "r213-demo-db.exe"; }
read -r company date destination _ < <(tail -n +2 "$work/shipments.tsv" | sort -t$'\t' -k5,5nr | head -n 1)
"$wine_run" r213-report.exe --db 'C:\ProgramData\R213\plant.db' --company "$company" --date "$date" \
  --destination "$destination" --pdf 'C:\report.pdf' 2>"$work/report.err" || { cat "$work/report.err" >&2; fail "r213-report.exe"; }
# Wine's icacls changes nothing and wine shows a file others may read as
# readable by Everyone: the ACL rule's warning, as Windows would give it for
# a file that kept ProgramData's default permissions.
grep -q 'holds secrets but others than its owner and the administrators may read it (Everyone)' "$work/report.err" ||
  fail "no warning of a settings file Everyone may read: $(cat "$work/report.err")"
pages=$(pdfinfo "$drive_c/report.pdf" | awk '/^Pages:/ { print $2 }')
[ "${pages:-0}" -ge 1 ] || fail "the report has no pages"
first_page=$(pdftotext -l 1 "$drive_c/report.pdf" -)
grep -q 'RELATÓRIO DE PRÉ-EMBARQUE' <<<"$first_page" || fail "the report does not read as one: $first_page"
echo "r213-report.exe: $pages pages"

echo "== the test host from a folder of its own loads the installed module"
mkdir -p "$drive_c/host"
cp "$delphi_host" "$drive_c/host/"
cd "$drive_c/host"
"$wine_run" delphi_host.exe 'C:\Program Files\R213\r213.dll' 'C:\ProgramData\R213\plant.db' EXPEDICAO "$password" ||
  fail "the host could not use the installed r213.dll"

echo "== uninstall"
cd "$work"
"$wine_run" msiexec /x "$(wine_path "$work/new.msi")" /qn || fail "msiexec /x"
[ ! -e "$program" ] || fail "left behind: $(find "$program" | head -5 | tr '\n' ' ')"
[ -z "$(find "$drive_c" -name 'R213 Back-office.lnk')" ] || fail "the Start-menu entry is left"
cmp -s "$settings" "$work/filled.ini" || fail "the filled settings were not kept"
uninstall=$("$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | tr -d '\r')
grep -qi "$new_code" <<<"$uninstall" && fail "still registered"
path=$("$wine_run" reg query "$environment" /v PATH 2>/dev/null | tr -d '\r')
grep -qi 'Program Files\\R213' <<<"$path" && fail "the program folder is left on PATH"
echo "msi: installed, upgraded, ran and removed; the filled settings kept"
