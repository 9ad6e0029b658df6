# What wixl 0.101 cannot say, written into the package with msibuild:
# - the settings file is never overwritten nor removed (Permanent 16 +
#   NeverOverwrite 128);
# - INSTALLDIR joins the system's PATH while the module is installed
#   ("=-*PATH": set on install, removed on uninstall, system-wide; "[~];"
#   appends), so that a host elsewhere finds r213.dll's runtime;
# - the local group R213 reads the settings and writes the logs, and nobody
#   else but the administrators and SYSTEM may: Windows' own net and icacls
#   as SYSTEM after the files are in place (type 3106: an executable in a
#   folder, deferred, not impersonated; 3170 also ignores its exit code, as
#   the group stays across upgrades). icacls takes well-known accounts by
#   SID, which no language renames.
# The system's and ProgramData's folders hold no blanks: no quotes needed.
set(net "[SystemFolder]net.exe localgroup R213 /add")
set(lock_data "[SystemFolder]icacls.exe [R213DATA]. /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F R213:(OI)(CI)RX")
set(open_logs "[SystemFolder]icacls.exe [LOGDIR]. /grant:r R213:(OI)(CI)M")
set(installing "NOT REMOVE")
foreach(query
    "UPDATE `Component` SET `Attributes` = 144 WHERE `Component` = 'Settings'"
    "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('Path', '=-*PATH', '[~];[INSTALLDIR]', 'Path')"
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('CreateReadersGroup', 3170, 'SystemFolder', '${net}')"
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('LockSettingsFolder', 3106, 'SystemFolder', '${lock_data}')"
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('OpenLogFolder', 3106, 'SystemFolder', '${open_logs}')"
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('CreateReadersGroup', '${installing}', 4010)"
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('LockSettingsFolder', '${installing}', 4020)"
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('OpenLogFolder', '${installing}', 4030)")
  execute_process(COMMAND ${MSIBUILD} ${MSI} -q "${query}" RESULT_VARIABLE failed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "msibuild: ${query}: ${error}")
  endif()
endforeach()
