#include "src/session/event_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QString>

#include "platform/config/code_page.h"
#include "platform/config/regional_settings.h"

namespace session {

namespace {

// Longest full path the log accepts, as on the host's own platform.
constexpr std::size_t maxPathChars = 259;

[[noreturn]] void throwIoError(int error, const std::string& path) {
    throw InOutError(error, std::string(std::strerror(error)) + ": " + path);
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
// missing one is created. A file that exists but cannot be read is an error.
int openForAppend(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    } else if (errno == ENOENT) {
        // Like the settings files, a log is not for every user of the machine.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    }
    if (fd < 0) throwIoError(errno, path);
    return fd;
}

void writeAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throwIoError(error, path);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::filesystem::path hostExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

void saveLog(const std::string& msg, const std::string& nome) { saveLog(msg, nome, hostExecutableFolder(), localNow); }

void saveLog(const std::string& msg, const std::string& nome, const std::filesystem::path& executableFolder,
             const LocalClock& clock) {
    // Without a known folder there is nowhere to create the log: like a folder
    // that cannot be created, that is not the caller's error.
    if (executableFolder.empty()) return;
    // The name picks a file inside LogPDV, never a path out of it.
    if (nome.find_first_of("/\\") != std::string::npos || nome.find('\0') != std::string::npos)
        throw InOutError(EINVAL, "A log name cannot hold a path separator: " + nome);
    const std::filesystem::path folder = executableFolder / "LogPDV";
    const std::string path = (folder / fileName(nome, clock())).string();

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return;

    if (countCodePoints(path) > maxPathChars) throwIoError(ENAMETOOLONG, path);

    const int fd = openForAppend(path);
    std::string text;
    if (msg.find("INICIO") != std::string::npos) text = msg + "\r\n";
    else if (msg.find("FIM") != std::string::npos) text = msg + "\r\n\r\n";
    else text = timestamp(clock()) + " - " + msg + "\r\n";
    writeAll(fd, platform::config::utf8ToSystem(text), path);
    if (::close(fd) != 0) throwIoError(errno, path);
}

}  // namespace session
