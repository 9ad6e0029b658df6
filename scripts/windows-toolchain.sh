#!/usr/bin/env bash
# Builds, once, what the Windows cross build links and runs with: qtbase,
# SQLite and GoogleTest for i686-w64-mingw32 from Debian's own source
# packages, into a cache outside the work tree keyed by their versions.
# Later runs find the cache and return at once.
#
#   scripts/windows-toolchain.sh            install what is missing, build if needed
#   scripts/windows-toolchain.sh --prefix   print the cache folder for these versions
#   scripts/windows-toolchain.sh --check    exit 0 when that folder is complete
#
# R213_WINDOWS_CACHE overrides the cache root (default /var/cache/r213-windows,
# or ~/.cache/r213-windows for a user who cannot write there).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

cache_root() {
  if [ -n "${R213_WINDOWS_CACHE:-}" ]; then
    echo "$R213_WINDOWS_CACHE"
  elif [ "$(id -u)" -eq 0 ] || [ -w /var/cache/r213-windows ]; then
    echo /var/cache/r213-windows
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/r213-windows"
  fi
}

# The source version of an installed binary package (a binNMU's +bN dropped):
# the cross Qt must be the version of the host tools it is built with.
installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null | sed 's/+b[0-9]*$//'
}

prefix_for_versions() {
  local qt sqlite gtest gcc
  qt="$(installed_version qt6-base-dev)"
  sqlite="$(installed_version libsqlite3-dev)"
  gtest="$(installed_version googletest)"
  gcc="$(installed_version g++-mingw-w64-i686-posix)"
  if [ -z "$qt" ] || [ -z "$sqlite" ] || [ -z "$gtest" ] || [ -z "$gcc" ]; then
    return 1
  fi
  # Version texts hold ':' and '~'; keep a plain folder name.
  echo "$(cache_root)/i686-qt${qt}-sqlite${sqlite}-gtest${gtest}-gcc${gcc}" | tr ':~' '__'
}

case "${1:-}" in
  --prefix)
    prefix_for_versions || { echo "windows-toolchain: the host packages are not installed" >&2; exit 1; }
    exit 0 ;;
  --check)
    p="$(prefix_for_versions 2>/dev/null)" || exit 1
    [ -f "$p/.complete" ]
    exit $? ;;
  "") ;;
  *) echo "usage: $0 [--prefix | --check]" >&2; exit 2 ;;
esac

install_packages() {
  local packages=(
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools
    qt6-base-dev qt6-base-dev-tools libsqlite3-dev googletest
    cmake ninja-build pkg-config dpkg-dev xz-utils
    wine wine32:i386 wine64 xvfb xauth fonts-liberation fonts-dejavu-core
    qt6-translations-l10n poppler-utils binutils-mingw-w64-i686 fonts-wine file
    msitools wixl libcups2:i386 cups-daemon cups-client cups-filters ghostscript imagemagick
  )
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Debian's source archive, with the same mirrors and keys as the binaries.
  local src_list=/etc/apt/sources.list.d/r213-deb-src.sources
  local need_update=0
  if [ ! -f "$src_list" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    need_update=1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    need_update=1
  fi
  if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
    echo "windows-toolchain: installing ${missing[*]:-(source lists only)}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

install_packages
prefix="$(prefix_for_versions)"
if [ -f "$prefix/.complete" ]; then
  echo "windows-toolchain: cached at $prefix ($(cat "$prefix/.times"))"
  exit 0
fi

jobs="${R213_JOBS:-$(nproc)}"
work="$(cache_root)/build.$$"
rm -rf "$prefix"
mkdir -p "$prefix" "$work"
trap 'rm -rf "$work"' EXIT
toolchain="$root/cmake/mingw-i686.cmake"
cp "$toolchain" "$prefix/mingw-i686.cmake"
flags="-O2 -msse2 -mfpmath=sse"
started=$(date +%s)
times=()
step_begin() { step_start=$(date +%s); echo "windows-toolchain: $1"; }
step_end() { times+=("$1 $(( $(date +%s) - step_start )) s"); }

(cd "$work" && apt-get source -qq --download-only qt6-base="$(installed_version qt6-base-dev)" \
  sqlite3="$(installed_version libsqlite3-dev)" >/dev/null)
(cd "$work" && for d in *.dsc; do dpkg-source -x --no-check "$d" >/dev/null; done)

# SQLite: the amalgamation, with the feature flags Debian builds its own with.
step_begin "SQLite"
sqlite_src="$(find "$work" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)"
sqlite_defs="$(grep -o -- '-DSQLITE_[A-Z0-9_]*\(=[0-9A-Za-z_]*\)\?' "$sqlite_src/debian/rules" | sort -u | tr '\n' ' ')"
(cd "$sqlite_src" && ./configure -q >/dev/null && make -s sqlite3.c sqlite3.h >/dev/null)
mkdir -p "$prefix/sqlite/include" "$prefix/sqlite/lib/pkgconfig"
# shellcheck disable=SC2086
i686-w64-mingw32-gcc-posix $flags $sqlite_defs -DSQLITE_OMIT_LOAD_EXTENSION=0 -c "$sqlite_src/sqlite3.c" -o "$work/sqlite3.o"
i686-w64-mingw32-gcc-ar-posix rcs "$prefix/sqlite/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sqlite_src/sqlite3.h" "$sqlite_src/sqlite3ext.h" "$prefix/sqlite/include/"
sqlite_version="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$sqlite_src/sqlite3.h")"
cat > "$prefix/sqlite/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix/sqlite
Name: SQLite
Description: SQL database engine (static, i686-w64-mingw32)
Version: $sqlite_version
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
step_end "SQLite"

# GoogleTest from Debian's own sources.
step_begin "GoogleTest"
cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix/googletest" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/gtest" -j "$jobs" >/dev/null
cmake --install "$work/gtest" >/dev/null
step_end "GoogleTest"

# qtbase: Core, Gui, Widgets, PrintSupport and Test, for the windows platform.
step_begin "qtbase configure"
qt_src="$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
mkdir -p "$work/qt"
(cd "$work/qt" && "$qt_src/configure" -prefix "$prefix/qt" \
  -xplatform win32-g++ -qt-host-path /usr \
  -release -shared -nomake examples -nomake tests -no-opengl -no-dbus \
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
  -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent \
  -no-feature-zstd -no-icu -no-feature-tabletevent \
  -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
     -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
     -DFEATURE_pkg_config=OFF > "$work/qt-configure.log" 2>&1) \
  || { tail -40 "$work/qt-configure.log"; exit 1; }
step_end "qtbase configure"
step_begin "qtbase build ($jobs jobs)"
cmake --build "$work/qt" --parallel "$jobs" > "$work/qt-build.log" 2>&1 || { tail -40 "$work/qt-build.log"; exit 1; }
step_end "qtbase build"
step_begin "qtbase install"
cmake --install "$work/qt" > "$work/qt-install.log" 2>&1 || { tail -40 "$work/qt-install.log"; exit 1; }
step_end "qtbase install"

# The MinGW runtime the programs need beside them.
mkdir -p "$prefix/runtime"
for dll in libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
  found="$(i686-w64-mingw32-g++-posix -print-file-name="$dll")"
  [ -f "$found" ] || found="$(find /usr/lib/gcc/i686-w64-mingw32 /usr/i686-w64-mingw32 -name "$dll" | head -1)"
  cp "$found" "$prefix/runtime/"
done

total=$(( $(date +%s) - started ))
summary="built in $total s on $(nproc) cores: $(IFS=,; echo "${times[*]}")"
echo "$summary" > "$prefix/.times"
touch "$prefix/.complete"
echo "windows-toolchain: $prefix $summary"
