#!/usr/bin/env bash
# Writes a settings file with fresh random secrets, unless it already exists.
# Usage: demo-settings.sh FILE
set -euo pipefail
file=$1
[ -f "$file" ] && exit 0
mkdir -p "$(dirname "$file")"
random() { # length, character class
  LC_ALL=C tr -dc "$2" </dev/urandom | head -c "$1"
}
umask 077
cat >"$file" <<INI
; R213 settings. Secrets live here (or in the environment), never in code.
[database]
role=TRIVA_USER
role_password=$(random 29 'A-Z0-9')
pdv_user=TRIVA\$PDV
pdv_password=$(random 16 'a-z0-9')

[demo]
user=EXPEDICAO
password=$(random 16 'a-zA-Z0-9')
INI
echo "demo-settings: wrote $file"
