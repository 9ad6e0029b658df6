#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)" "$@"
# The Debian package: built, checked by lintian, and run from an unpacked root.
./scripts/package-test.sh
# Half a minute of fuzzing each reader of outside input; a crash fails the run.
./scripts/fuzz.sh 30
