# The Windows Installer package, made on Debian with wixl (msitools): a
# per-machine install into the 32-bit program files folder. Two features:
# the module (r213.dll, its Qt and MinGW runtime, the settings template in
# %ProgramData%\R213 and the log folder beside it) and the programs (the
# back-office host with its Start-menu entry, r213-report, r213-demo-db).
# The version is the project's; each version has its own product code and
# the one upgrade code, so that a newer package replaces an older one (a
# major upgrade). The filled settings file is never overwritten nor removed.
#
#   cmake --build build/windows-i686 --target msi   ->  build/windows-i686/package/r213-VERSION.msi
find_program(R213_WIXL wixl)
find_program(R213_MSIBUILD msibuild)
if(NOT R213_WIXL OR NOT R213_MSIBUILD)
  message(STATUS "No wixl/msibuild (package msitools and wixl): the msi target is left out")
  return()
endif()

set(R213_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0)
if(DEFINED PROJECT_VERSION_PATCH AND NOT PROJECT_VERSION_PATCH STREQUAL "")
  set(R213_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
endif()
# Fixed for the life of the product: it is how a newer package finds the older.
set(R213_MSI_UPGRADE_CODE 7A3F0C52-5E1B-4D7C-9B1A-2B0C2D213213)
# One product code per version; one component code per file, kept across versions.
set(R213_MSI_NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8)
string(UUID R213_MSI_PRODUCT_CODE NAMESPACE ${R213_MSI_NAMESPACE} NAME "r213-product-${R213_MSI_VERSION}" TYPE SHA1 UPPER)

set(bin ${CMAKE_BINARY_DIR}/bin)
set(msi_components)
set(msi_refs_module)
set(msi_refs_programs)
set(msi_files)
# component id, directory id, file in bin/, feature (module|programs), extra XML inside <File>
function(r213_msi_file id directory file feature)
  string(UUID guid NAMESPACE ${R213_MSI_NAMESPACE} NAME "r213-component-${id}" TYPE SHA1 UPPER)
  get_filename_component(name ${file} NAME)
  set(extra "${ARGN}")
  string(APPEND msi_components
    "      <DirectoryRef Id=\"${directory}\"><Component Id=\"${id}\" Guid=\"${guid}\">\n"
    "        <File Id=\"${id}\" Name=\"${name}\" Source=\"${file}\" KeyPath=\"yes\">${extra}</File>\n"
    "      </Component></DirectoryRef>\n")
  string(APPEND msi_refs_${feature} "        <ComponentRef Id=\"${id}\"/>\n")
  set(msi_components "${msi_components}" PARENT_SCOPE)
  set(msi_refs_${feature} "${msi_refs_${feature}}" PARENT_SCOPE)
  set(msi_files ${msi_files} ${bin}/${file} PARENT_SCOPE)
endfunction()

r213_msi_file(ModuleDll INSTALLDIR r213.dll module)
foreach(dll Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport)
  r213_msi_file(Runtime${dll} INSTALLDIR ${dll}.dll module)
endforeach()
foreach(dll IN LISTS R213_MINGW_RUNTIME)
  get_filename_component(name ${dll} NAME_WE)
  string(MAKE_C_IDENTIFIER ${name} id)
  r213_msi_file(Runtime_${id} INSTALLDIR ${name}.dll module)
endforeach()
r213_msi_file(PluginPlatform PLATFORMSDIR platforms/qwindows.dll module)
r213_msi_file(PluginStyle STYLESDIR styles/qwindowsvistastyle.dll module)
foreach(format qico qjpeg qgif)
  r213_msi_file(PluginImage_${format} IMAGEFORMATSDIR imageformats/${format}.dll module)
endforeach()
if(EXISTS ${R213_QT_TRANSLATIONS})
  r213_msi_file(QtTexts TRANSLATIONSDIR translations/qtbase_pt_BR.qm module)
endif()
r213_msi_file(Backoffice INSTALLDIR backoffice.exe programs
  "<Shortcut Id=\"BackofficeMenu\" Directory=\"ProgramMenuFolder\" Name=\"R213 Back-office\" Description=\"Back-office: R213 - Relatório Controle Pré Embarque\" WorkingDirectory=\"INSTALLDIR\" Advertise=\"yes\"/>")
r213_msi_file(ReportCommand INSTALLDIR r213-report.exe programs)
r213_msi_file(DemoDatabase INSTALLDIR r213-demo-db.exe programs)

string(UUID R213_MSI_SETTINGS_GUID NAMESPACE ${R213_MSI_NAMESPACE} NAME "r213-component-Settings" TYPE SHA1 UPPER)
string(UUID R213_MSI_LOGS_GUID NAMESPACE ${R213_MSI_NAMESPACE} NAME "r213-component-Logs" TYPE SHA1 UPPER)
string(UUID R213_MSI_PATH_GUID NAMESPACE ${R213_MSI_NAMESPACE} NAME "r213-component-Path" TYPE SHA1 UPPER)
# wixl takes sources relative to where it runs (bin/), never absolute.
file(RELATIVE_PATH R213_MSI_SETTINGS_TEMPLATE ${bin} ${CMAKE_CURRENT_LIST_DIR}/r213.ini)
set(R213_MSI_COMPONENTS "${msi_components}")
set(R213_MSI_MODULE_REFS "${msi_refs_module}")
set(R213_MSI_PROGRAM_REFS "${msi_refs_programs}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/r213.wxs.in ${CMAKE_BINARY_DIR}/package/r213.wxs @ONLY)

set(R213_MSI ${CMAKE_BINARY_DIR}/package/r213-${R213_MSI_VERSION}.msi)
add_custom_command(OUTPUT ${R213_MSI}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${R213_MSI}
  COMMAND ${R213_WIXL} -a x86 -o ${R213_MSI} ${CMAKE_BINARY_DIR}/package/r213.wxs
  COMMAND ${CMAKE_COMMAND} -DMSI=${R213_MSI} -DMSIBUILD=${R213_MSIBUILD} -P ${CMAKE_CURRENT_LIST_DIR}/msi-tables.cmake
  WORKING_DIRECTORY ${bin}
  DEPENDS ${CMAKE_BINARY_DIR}/package/r213.wxs ${CMAKE_CURRENT_LIST_DIR}/msi-tables.cmake ${CMAKE_CURRENT_LIST_DIR}/r213.ini
          ${msi_files} r213 backoffice r213-report r213-demo-db windows_runtime
  COMMENT "Windows Installer package ${R213_MSI}" VERBATIM)
add_custom_target(msi DEPENDS ${R213_MSI})
set(R213_MSI ${R213_MSI} PARENT_SCOPE)
