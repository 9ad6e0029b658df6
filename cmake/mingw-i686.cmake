# Cross build for the plant's 32-bit Windows desktops (mingw-w64, POSIX threads).
# R213_WINDOWS_PREFIX names the toolchain cache that scripts/windows-toolchain.sh
# fills (Qt, SQLite, GoogleTest built for i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB i686-w64-mingw32-gcc-ranlib-posix)

# SSE2 arithmetic, so the host's x87 control word cannot make the module trap.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

if(NOT DEFINED R213_WINDOWS_PREFIX AND DEFINED ENV{R213_WINDOWS_PREFIX})
  set(R213_WINDOWS_PREFIX "$ENV{R213_WINDOWS_PREFIX}" CACHE PATH "The Windows toolchain cache (scripts/windows-toolchain.sh --prefix)")
endif()
if(DEFINED R213_WINDOWS_PREFIX)
  foreach(part qt sqlite googletest)
    list(APPEND CMAKE_FIND_ROOT_PATH ${R213_WINDOWS_PREFIX}/${part})
  endforeach()
  set(ENV{PKG_CONFIG_LIBDIR} "${R213_WINDOWS_PREFIX}/sqlite/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  # Qt's tools (moc, uic) are the build machine's own, of the same version.
  set(QT_HOST_PATH /usr)
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${multiarch}/cmake)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
