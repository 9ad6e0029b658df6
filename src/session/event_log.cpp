#include "src/session/event_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <QString>

#include "platform/config/code_page.h"
#include "platform/config/installation.h"
#include "platform/config/regional_settings.h"
#include "platform/files/host.h"
#include "platform/files/native.h"

namespace session {

namespace {

// Longest full path the log accepts, as on the host's own platform.
constexpr std::size_t maxPathChars = 259;

[[noreturn]] void throwIoError(int error, const std::string& path) {
    throw InOutError(error, std::string(std::strerror(error)) + ": " + path);
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::size_t countCodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string fileName(const std::string& nome, const std::tm& t) {
    return (nome.empty() ? std::string("Notificacoes_") : nome) + twoDigits(t.tm_year % 100) + twoDigits(t.tm_mon + 1) +
           twoDigits(t.tm_mday) + ".txt";
}

// "dd/mm/yyyy hh:mm:ss" with the regional date and time separators.
std::string timestamp(const std::tm& t) {
    const auto& regional = platform::config::RegionalSettings::current();
    const std::string date = QString(regional.dateSeparator).toStdString();
    const std::string time = QString(regional.timeSeparator).toStdString();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%s%02d%s%04d %02d%s%02d%s%02d", t.tm_mday, date.c_str(), t.tm_mon + 1, date.c_str(),
                  t.tm_year + 1900, t.tm_hour, time.c_str(), t.tm_min, time.c_str(), t.tm_sec);
    return buf;
}

// Never truncates: an existing file is opened for appending, and only a
// missing one is created; a link, a FIFO or anything but a regular file is
// refused without blocking. Like the settings files, a log is not for every
// user of the machine. -1 with errno when it cannot be opened.
int openForAppend(const std::string& path) {
    // A file that exists but cannot be read is an error, as one that cannot be written.
    if (const int error = platform::files::canRead(path); error != 0 && error != ENOENT) {
        errno = error;
        return -1;
    }
    return platform::files::openForAppending(path, 0640);
}

void writeAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = platform::files::writeSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            const int error = errno;
            platform::files::closeFile(fd);
            throwIoError(error, path);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Refusals that say "not this user's place", which send the message on to
// the next place; anything else is the log's own failure.
bool refusesThisUser(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The open log file in `folder` (made when missing), or -1 with why not in
// `reason` when the place refuses this user. Other failures throw.
int openIn(const std::filesystem::path& folder, const std::string& name, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string folderText = utf8Of(folder);
    // A link in LogPDV's place is not the module's to follow.
    const platform::files::Entry entry = platform::files::examine(folderText);
    if (entry.kind != platform::files::EntryKind::Folder) {
        reason = folderText + ": " +
                 (entry.exists() ? std::string("not a folder")
                                 : platform::files::errorText(ec            ? ec.value()
                                                              : entry.error ? entry.error
                                                                            : ENOENT));
        return -1;
    }
    const std::string path = folderText + "/" + name;
    if (countCodePoints(path) > maxPathChars) throwIoError(ENAMETOOLONG, path);
    const int fd = openForAppend(path);
    if (fd >= 0) return fd;
    const int error = errno;
    if (!refusesThisUser(error)) throwIoError(error, path);
    reason = path + ": " + platform::files::errorText(error);
    return -1;
}

}  // namespace

std::tm localNow() { return platform::files::localTime(std::time(nullptr)); }

std::filesystem::path hostExecutableFolder() {
    const std::string program = platform::files::programFile();
    if (program.empty()) return {};
    const std::string folder = platform::files::folderOfPath(program);
    return std::filesystem::path(std::u8string(folder.begin(), folder.end()));
}

LogPlaces logPlaces() {
    LogPlaces places;
    places.besideHost = hostExecutableFolder();
    for (const std::string& folder : platform::config::logFallbackFolders())
        places.fallbacks.emplace_back(std::u8string(folder.begin(), folder.end()));
    return places;
}

EventLog::EventLog(LogPlaces places, LocalClock clock) : places_(std::move(places)), clock_(std::move(clock)) {}

std::filesystem::path EventLog::save(const std::string& msg, const std::string& nome) {
    // The name picks a file inside LogPDV, never a path out of it.
    if (nome.find_first_of("/\\") != std::string::npos || nome.find('\0') != std::string::npos)
        throw InOutError(EINVAL, "A log name cannot hold a path separator: " + nome);
    const std::string name = fileName(nome, clock_());

    std::vector<std::filesystem::path> folders;
    std::string reasons;
    if (places_.besideHost.empty()) reasons = "the host program's folder is unknown";
    else folders.push_back(places_.besideHost / "LogPDV");
    folders.insert(folders.end(), places_.fallbacks.begin(), places_.fallbacks.end());
    for (const auto& folder : folders) {
        std::string reason;
        const int fd = openIn(folder, name, reason);
        if (fd < 0) {
            reasons += (reasons.empty() ? "" : "; ") + reason;
            continue;
        }
        const std::string path = utf8Of(folder) + "/" + name;
        std::string text;
        if (msg.find("INICIO") != std::string::npos) text = msg + "\r\n";
        else if (msg.find("FIM") != std::string::npos) text = msg + "\r\n\r\n";
        else text = timestamp(clock_()) + " - " + msg + "\r\n";
        writeAll(fd, platform::config::utf8ToSystem(text), path);
        if (!platform::files::closeFile(fd)) throwIoError(errno, path);
        lossReported_ = false;
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    }
    if (lossReported_) return {};
    lossReported_ = true;
    const std::string report = "The event log cannot be written anywhere (" + (reasons.empty() ? "no place" : reasons) +
                               "); messages are lost until one of these can be written";
    std::fprintf(stderr, "r213: %s\n", report.c_str());
    throw InOutError(EACCES, report);
}

void saveLog(const std::string& msg, const std::string& nome) {
    static EventLog log(logPlaces());
    log.save(msg, nome);
}

}  // namespace session
