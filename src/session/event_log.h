#pragma once
// Plain-text event log: one message appended to a daily file in the folder
// "LogPDV" beside the host program's executable.

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace session {

// A file-system error while opening, writing or closing a log file.
class InOutError : public std::runtime_error {
public:
    InOutError(int errorCode, const std::string& message) : std::runtime_error(message), errorCode_(errorCode) {}
    // The operating system's error number (errno).
    int errorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// Local calendar time, read once per call.
using LocalClock = std::function<std::tm()>;
std::tm localNow();

// Folder of the running process's executable (not of this library); empty when unknown.
std::filesystem::path hostExecutableFolder();

// Appends `msg` to LogPDV/<nome>yymmdd.txt ("Notificacoes_" when `nome` is
// empty) beside the host executable. Messages containing "INICIO" are
// written alone, those containing "FIM" alone followed by an empty line,
// all others after "dd/mm/yyyy hh:mm:ss - " (the regional date and time
// separators in place of "/" and ":"). Text is written in the system's
// character set (the process locale's; Latin-1 when it has none) with
// CR LF line ends. A folder that cannot be created makes the call do
// nothing; any other file-system failure throws InOutError, as does a name
// holding a path separator. An existing log is only ever appended to; a new
// one is readable by its owner and group only.
void saveLog(const std::string& msg, const std::string& nome);
// The same with the executable's folder and the clock given.
void saveLog(const std::string& msg, const std::string& nome, const std::filesystem::path& executableFolder,
             const LocalClock& clock);

}  // namespace session
