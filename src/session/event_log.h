#pragma once
// Plain-text event log: one message appended to a daily file in the folder
// "LogPDV" beside the host program's executable, or in the system's
// fallback when that folder cannot be written.

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Where the log is written: "LogPDV" in the host program's folder, else the
// first of the fallback folders that can be written (an installed host's
// folder belongs to the system, not to the clerk: /usr/bin, Program Files).
struct LogPlaces {
    std::filesystem::path besideHost;              // the host's folder (LogPDV goes inside); empty when unknown
    std::vector<std::filesystem::path> fallbacks;  // LogPDV folders themselves, made when missing
};
// The host's folder and the system's fallbacks (platform::config::logFallbackFolders).
LogPlaces logPlaces();

// Appends `msg` to LogPDV/<nome>yymmdd.txt ("Notificacoes_" when `nome` is
// empty). Messages containing "INICIO" are written alone, those containing
// "FIM" alone followed by an empty line, all others after
// "dd/mm/yyyy hh:mm:ss - " (the regional date and time separators in place
// of "/" and ":"). Text is written in the system's character set (the
// process locale's; Latin-1 when it has none) with CR LF line ends. An
// existing log is only ever appended to; a new one is readable by its owner
// and group only.
//
// A place that cannot be written (its LogPDV cannot be made, is not a
// folder, or refuses this user) passes the message to the next. When none
// can take it the loss is reported once: a line on standard error and an
// InOutError naming every place and why; later messages that are lost too
// raise nothing more until one is written again. Any other file-system
// failure throws InOutError, as does a name holding a path separator.
class EventLog {
public:
    explicit EventLog(LogPlaces places, LocalClock clock = localNow);
    // The file written, or empty when the message was lost (after the report).
    std::filesystem::path save(const std::string& msg, const std::string& nome);

private:
    LogPlaces places_;
    LocalClock clock_;
    bool lossReported_ = false;
};

// The process's own log, in logPlaces().
void saveLog(const std::string& msg, const std::string& nome);

}  // namespace session
