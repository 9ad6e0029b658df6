#!/usr/bin/env bash
# Compares two lists of words with boxes (scripts/pdf-words.sh): the same
# words in the same order, every box edge within a tolerance in points
# (0 by default: equal). Windows and Linux round glyph advances differently
# (GDI against FreeType) by a few thousandths of a point.
# Usage: same-pages.sh A.words B.words [TOLERANCE_PT]
set -euo pipefail
tolerance=${3:-0}
[ "$(wc -l <"$1")" = "$(wc -l <"$2")" ] || { echo "same-pages: $1 and $2 differ in length" >&2; exit 1; }
paste -d '\n' "$1" "$2" | awk -v tol="$tolerance" '
  function strip(line) { t = line; gsub(/(xMin|yMin|xMax|yMax)="[^"]*"/, "", t); return t }
  function edges(line, out,   n, i, parts) {
    n = 0
    while (match(line, /(xMin|yMin|xMax|yMax)="[0-9.]+"/)) {
      s = substr(line, RSTART, RLENGTH); sub(/^[a-zA-Z]+="/, "", s); sub(/"$/, "", s)
      out[++n] = s + 0; line = substr(line, RSTART + RLENGTH)
    }
    return n
  }
  NR % 2 == 1 { a = $0; next }
  {
    if (strip(a) != strip($0)) { print "same-pages: line " NR / 2 " differs:\n  " a "\n  " $0 > "/dev/stderr"; bad = 1; exit 1 }
    na = edges(a, ea); nb = edges($0, eb)
    for (i = 1; i <= na; i++) {
      d = ea[i] - eb[i]; if (d < 0) d = -d
      if (d > worst) worst = d
      if (d > tol) { print "same-pages: line " NR / 2 " moved by " d " pt:\n  " a "\n  " $0 > "/dev/stderr"; bad = 1; exit 1 }
    }
  }
  END { if (!bad) printf "%.4f\n", worst }'
