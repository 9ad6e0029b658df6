# The Windows build's bin/ folder runs as it is on a Windows PC: the Qt DLLs,
# the windows platform plugin and styles, the MinGW runtime and Qt's
# Portuguese texts beside the programs and r213.dll. Cross-built tests run
# under wine through a runner made here.
set(R213_QT_PREFIX ${R213_WINDOWS_PREFIX}/qt)
set(R213_BIN ${CMAKE_BINARY_DIR}/bin)
set(R213_RUNTIME_FILES)
foreach(dll Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport Qt6Test)
  list(APPEND R213_RUNTIME_FILES ${R213_QT_PREFIX}/bin/${dll}.dll)
endforeach()
file(GLOB R213_MINGW_RUNTIME ${R213_WINDOWS_PREFIX}/runtime/*.dll)
list(APPEND R213_RUNTIME_FILES ${R213_MINGW_RUNTIME})
set(R213_RUNTIME_COPIES)
foreach(file IN LISTS R213_RUNTIME_FILES)
  get_filename_component(name ${file} NAME)
  list(APPEND R213_RUNTIME_COPIES ${R213_BIN}/${name})
  add_custom_command(OUTPUT ${R213_BIN}/${name} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${R213_BIN}/${name}
                     DEPENDS ${file} VERBATIM)
endforeach()
foreach(plugin platforms/qwindows styles/qwindowsvistastyle imageformats/qico imageformats/qjpeg imageformats/qgif)
  list(APPEND R213_RUNTIME_COPIES ${R213_BIN}/${plugin}.dll)
  add_custom_command(OUTPUT ${R213_BIN}/${plugin}.dll
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${R213_QT_PREFIX}/plugins/${plugin}.dll ${R213_BIN}/${plugin}.dll
                     DEPENDS ${R213_QT_PREFIX}/plugins/${plugin}.dll VERBATIM)
endforeach()
# Qt's own texts are data: the same files as the build machine's.
set(R213_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_pt_BR.qm)
if(EXISTS ${R213_QT_TRANSLATIONS})
  list(APPEND R213_RUNTIME_COPIES ${R213_BIN}/translations/qtbase_pt_BR.qm)
  add_custom_command(OUTPUT ${R213_BIN}/translations/qtbase_pt_BR.qm
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${R213_QT_TRANSLATIONS} ${R213_BIN}/translations/qtbase_pt_BR.qm
                     DEPENDS ${R213_QT_TRANSLATIONS} VERBATIM)
endif()
add_custom_target(windows_runtime ALL DEPENDS ${R213_RUNTIME_COPIES})

# Tests (and their discovery) run under wine, in a prefix of the build's own.
set(R213_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(R213_OWN_DESKTOP ${CMAKE_BINARY_DIR}/r213-own-desktop.exe)  # tests/support/own_desktop.c
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# Listing a test program's cases needs wine too: at test time, not while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
