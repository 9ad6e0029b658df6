#!/usr/bin/env bash
# Prints a PDF's words with their boxes, one per line, with the report's print
# time (the only text that depends on the minute of the run) and the file's
# creation date masked: the form in which two reports are compared.
# Usage: pdf-words.sh FILE.pdf
set -euo pipefail
pdftotext -bbox "$1" - | grep -v '<meta name="CreationDate"' | awk '
  />[0-9][0-9]:[0-9][0-9]<\/word>$/ { sub(/>[^<]*</, ">TIME<"); sub(/>[^<]*</, ">DATE<", prev) }
  NR > 1 { print prev }
  { prev = $0 }
  END { print prev }'
