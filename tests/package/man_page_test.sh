#!/usr/bin/env bash
# A program's manual page names exactly the options its --help names, renders
# without a warning, and the program prints the project's version.
# Usage: man_page_test.sh PROGRAM PAGE VERSION
set -euo pipefail
program=$1 page=$2 version=$3
name=${program##*/}
status=0

options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
help_options=$("$program" --help | options_of)
page_options=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$page" | options_of)
if [ "$help_options" != "$page_options" ]; then
  echo "options of --help and of $page differ (< --help, > page):"
  diff <(echo "$help_options") <(echo "$page_options") || true
  status=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "$page has no $section section"; status=1; }
done

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man -l $page warns: $warnings"; status=1; }
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
grep -q "NAME" <<<"$rendered" || { echo "man -l $page rendered nothing"; status=1; }

said=$("$program" --version)
[ "$said" = "$name $version" ] || { echo "$name --version says '$said', not '$name $version'"; status=1; }
exit $status
