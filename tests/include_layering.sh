#!/usr/bin/env bash
# Dependencies point down: platform/ and server/ include nothing of src/ or
# apps/, and the session code includes neither widgets nor a database driver.
# Prints each include that points the wrong way; fails if there is one.
set -uo pipefail
cd "${1:?usage: include_layering.sh SOURCE_DIR}"
wrong=$( {
  grep -rnE '#include "(src|apps)/' platform server
  grep -rnE '#include "(platform/ui|platform/data/odbc|server)/' src/session
} )
if [ -n "$wrong" ]; then
  echo "includes that point the wrong way:"
  echo "$wrong"
  exit 1
fi
