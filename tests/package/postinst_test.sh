#!/usr/bin/env bash
# The package's postinst against stand-ins for getent, addgroup and
# dpkg-statoverride that keep their state in a temporary folder: it makes the
# group r213 when there is none, and uses one made earlier by hand (a normal
# group, which addgroup --system refuses), saying whose it is.
# Usage: postinst_test.sh POSTINST
set -euo pipefail
postinst=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/getent" <<'STUB'
#!/bin/sh
[ "$1" = group ] && grep "^$2:" "$STATE/group"
STUB
cat >"$work/bin/addgroup" <<'STUB'
#!/bin/sh
# As Debian's addgroup --system: an existing normal group of the name is an error.
name=$(eval echo \${$#})
if grep -q "^$name:" "$STATE/group"; then
  gid=$(grep "^$name:" "$STATE/group" | cut -d: -f3)
  [ "$gid" -lt 1000 ] && exit 0
  echo "addgroup: The group \`$name' already exists, but is not a system group. Exiting." >&2
  exit 1
fi
echo "$name:x:120:" >>"$STATE/group"
echo "addgroup $*" >>"$STATE/calls"
STUB
cat >"$work/bin/dpkg-statoverride" <<'STUB'
#!/bin/sh
case "$1" in
  --list) grep -q " $2\$" "$STATE/overrides" ;;
  --update) echo "$3 $4 $5 $6" >>"$STATE/overrides" ;;
esac
STUB
chmod +x "$work/bin/"*

status=0
check() { # what, group file, expected stderr part (or -), expected override
  local what=$1 group=$2 says=$3
  export STATE=$work/$what
  mkdir -p "$STATE"
  printf '%b' "$group" >"$STATE/group"
  : >"$STATE/overrides"
  : >"$STATE/calls"
  if ! PATH=$work/bin:$PATH sh "$postinst" configure 2>"$STATE/stderr"; then
    echo "$what: postinst failed: $(cat "$STATE/stderr")"; status=1; return
  fi
  grep -qx "root r213 0640 /etc/r213/r213.ini" "$STATE/overrides" ||
    { echo "$what: the settings file's owner and mode were not set"; status=1; }
  grep -q '^r213:' "$STATE/group" || { echo "$what: no group r213"; status=1; }
  if [ "$says" = - ]; then
    [ ! -s "$STATE/stderr" ] || { echo "$what: said $(cat "$STATE/stderr")"; status=1; }
  else
    grep -q "$says" "$STATE/stderr" || { echo "$what: did not say '$says': $(cat "$STATE/stderr")"; status=1; }
  fi
}
check "no group yet" "" -
check "a system group made by an earlier install" "r213:x:120:\n" -
check "a normal group made by hand" "staff:x:50:\nr213:x:1001:ana,joao\n" "using the existing group r213"
exit $status
