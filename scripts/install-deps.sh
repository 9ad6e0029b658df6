#!/usr/bin/env bash
# Installs everything the module needs to build, test and render reports.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils fonts-liberation fonts-dejavu-core fonts-noto-cjk
  xvfb xauth clang-14 libclang-rt-14-dev
  locales qt6-translations-l10n
  unixodbc-dev odbc-postgresql postgresql
  dpkg-dev fakeroot file lintian man-db groff-base
  libcups2-dev cups-daemon cups-client cups-filters python3 util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The demo shows numbers with Brazil's regional settings: a fresh machine has
# no Brazilian locale until it is generated. Enabled in locale.gen, so that
# the next update of the locales package (a C library update does it) makes
# it again rather than wiping it.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  echo "install-deps: generating the pt_BR.UTF-8 locale"
  if ! grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
