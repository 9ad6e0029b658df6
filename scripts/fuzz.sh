#!/usr/bin/env bash
# Fuzzes the embedded server's statements for SECONDS (default 600) under
# AddressSanitizer and UBSan; fails on the first crash, leaving the input in
# build/fuzz/crash-*. The corpus grows in build/fuzz/corpus between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target r213_statement_fuzzer
mkdir -p build/fuzz/corpus
R213_FUZZ_SEEDS=build/fuzz/corpus \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
ASAN_OPTIONS=detect_leaks=1 \
  build/fuzz/bin/r213_statement_fuzzer build/fuzz/corpus \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/ -print_final_stats=1
