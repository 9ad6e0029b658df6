#!/usr/bin/env bash
# Fuzzes every reader of outside input for SECONDS each (default 600), one
# after the other, under AddressSanitizer and UBSan: the embedded server's
# statements, report archives, settings files, the host's connection text
# and the local filter language. Fails on the first crash, leaving the input
# in build/fuzz/ (crash-*, archive-crash-*, settings-crash-*, ...). Each
# corpus grows in build/fuzz between runs.
# Usage: fuzz.sh [SECONDS [TARGET...]]   (targets: statement archive settings connection-text filter)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
targets=(statement archive settings connection-text filter)
[ $# -gt 1 ] && targets=("${@:2}")
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target r213_statement_fuzzer r213_archive_fuzzer r213_settings_fuzzer \
  r213_connection_text_fuzzer r213_filter_fuzzer

# Archives of the demo plant's smallest shipments (and of one with no rows)
# start the archive corpus; the debug build's commands write them once.
archive_seeds() {
  local seeds=build/fuzz/archive-seeds work=build/fuzz/archive-plant
  [ -n "$(ls -A "$seeds" 2>/dev/null)" ] && return
  cmake --preset debug >/dev/null
  cmake --build --preset debug --target r213-demo-db r213-report
  mkdir -p "$seeds" "$work"
  ./scripts/demo-settings.sh "$work/r213.ini" >/dev/null
  export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
  build/debug/bin/r213-demo-db --days 3 --seed 2024 --out "$work/plant.db" --settings "$work/r213.ini" >"$work/shipments.tsv"
  local n=0 company date destination orders boxes
  while read -r company date destination orders boxes; do
    n=$((n + 1))
    build/debug/bin/r213-report --db "$work/plant.db" --settings "$work/r213.ini" --company "$company" --date "$date" \
      --destination "$destination" --archive "$seeds/shipment-$n.raf" >/dev/null
  done < <(tail -n +2 "$work/shipments.tsv" | sort -t$'\t' -k5,5n | head -n 4;
           tail -n +2 "$work/shipments.tsv" | head -n 1 | awk -F'\t' -v OFS='\t' '{ $3 = 987654; print }')
}

# fontconfig keeps its caches for the life of the process (tests/lsan.supp).
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
for target in "${targets[@]}"; do
  case "$target" in
    statement)
      mkdir -p build/fuzz/corpus
      R213_FUZZ_SEEDS=build/fuzz/corpus \
        build/fuzz/bin/r213_statement_fuzzer build/fuzz/corpus \
          -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
          -artifact_prefix=build/fuzz/ -print_final_stats=1
      ;;
    archive)
      # Inputs up to 8 MB: a page at the format's limits, and the archives
      # that once froze the viewer, are megabytes long.
      (archive_seeds)
      mkdir -p build/fuzz/archive-corpus
      build/fuzz/bin/r213_archive_fuzzer build/fuzz/archive-corpus build/fuzz/archive-seeds \
        -max_total_time="$seconds" -max_len=8388608 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build/fuzz/archive- -print_final_stats=1
      ;;
    settings | connection-text | filter)
      # Seeded with the tests' cases, which the target writes into its corpus.
      corpus=build/fuzz/$target-corpus
      mkdir -p "$corpus"
      R213_FUZZ_SEEDS=$corpus build/fuzz/bin/r213_${target//-/_}_fuzzer "$corpus" \
        -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build/fuzz/$target- -print_final_stats=1
      ;;
    *) echo "fuzz.sh: no target $target (statement, archive, settings, connection-text, filter)" >&2; exit 2 ;;
  esac
done
