#include "src/session/event_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/config/code_page.h"
#include "platform/config/installation.h"
#include "platform/config/regional_settings.h"
#include "tests/support/scoped_locale.h"

namespace fs = std::filesystem;
using Writer = session::EventLog;
using session::InOutError;
using session::saveLog;

namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class EventLog : public ::testing::Test {
protected:
    void SetUp() override {
        savedRegional = platform::config::RegionalSettings::current();
        platform::config::RegionalSettings::setCurrent({});  // "/" and ":" in dates and times
        char tmpl[] = "/tmp/r213_event_log_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        exeDir = tmpl;
        logDir = exeDir / "LogPDV";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(exeDir, fs::perms::owner_all, ec);
        fs::permissions(logDir, fs::perms::owner_all, ec);
        fs::remove_all(exeDir, ec);
        platform::config::RegionalSettings::setCurrent(savedRegional);
    }

    // Each call of the clock hands out the next time; the last one repeats.
    session::LocalClock clock(std::deque<std::tm> times) {
        return [times]() mutable {
            std::tm t = times.front();
            if (times.size() > 1) times.pop_front();
            return t;
        };
    }

    // Beside the executable only, no fallback.
    void log(const std::string& msg, const std::string& nome, const std::tm& when) {
        Writer({exeDir, {}}, clock({when})).save(msg, nome);
    }

    fs::path exeDir;
    fs::path logDir;
    platform::config::RegionalSettings savedRegional;
    // The log is in Latin-1 unless a test picks another character set.
    testsupport::ScopedCharacterSet plain{"C"};
};

const std::tm oct9 = at(2024, 10, 9, 14, 5, 7);

TEST_F(EventLog, LinesAndFileNames) {
    struct Case {
        const char* nome;
        const char* msg;
        std::tm when;
        const char* file;
        const char* bytes;
    };
    const Case cases[] = {
        {"", "INICIO do turno", oct9, "Notificacoes_241009.txt", "INICIO do turno\r\n"},
        {"", "Processo FIM", oct9, "Notificacoes_241009.txt", "Processo FIM\r\n\r\n"},
        {"", "FIM antes de INICIO", oct9, "Notificacoes_241009.txt", "FIM antes de INICIO\r\n"},
        {"", "inicio em minúsculas", oct9, "Notificacoes_241009.txt", "09/10/2024 14:05:07 - inicio em min\xFAsculas\r\n"},
        {"", "fim", oct9, "Notificacoes_241009.txt", "09/10/2024 14:05:07 - fim\r\n"},
        {"P", "x", oct9, "P241009.txt", "09/10/2024 14:05:07 - x\r\n"},
        {"PDV_", "Relatório", at(2001, 2, 3, 4, 5, 6), "PDV_010203.txt", "03/02/2001 04:05:06 - Relat\xF3rio\r\n"},
        {"Ação", "preço € 5", at(2099, 12, 31, 23, 59, 59), "A\xC3\xA7\xC3\xA3o991231.txt",
         "31/12/2099 23:59:59 - pre\xE7o ? 5\r\n"},
        {"", "", oct9, "Notificacoes_241009.txt", "09/10/2024 14:05:07 - \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        fs::remove_all(logDir);
        log(c.msg, c.nome, c.when);
        ASSERT_EQ(std::distance(fs::directory_iterator(logDir), fs::directory_iterator()), 1);
        EXPECT_EQ(readBytes(logDir / c.file), c.bytes);
    }
}

TEST_F(EventLog, NamesStayInsideTheFolderAndFilesAreNotForEveryone) {
    for (const std::string& nome : std::vector<std::string>{"../escaped", "sub/x", "a\\b", std::string("nul\0x", 5)}) {
        SCOPED_TRACE(nome);
        try {
            log("x", nome, oct9);
            ADD_FAILURE() << "accepted";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.errorCode(), EINVAL);
        }
    }
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(exeDir), fs::recursive_directory_iterator()),
              fs::exists(logDir) ? 1 : 0)
        << "nothing written anywhere";
    log("x", "", oct9);
    struct stat st {};
    ASSERT_EQ(::stat((logDir / "Notificacoes_241009.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0037, 0u) << std::oct << st.st_mode;
}

TEST_F(EventLog, TimestampUsesTheRegionalSeparators) {
    struct Case {
        char date, time;
        const char* bytes;
    };
    for (const Case& c : {Case{'.', '.', "09.10.2024 14.05.07 - x\r\n"}, Case{'-', ':', "09-10-2024 14:05:07 - x\r\n"}}) {
        platform::config::RegionalSettings regional;
        regional.dateSeparator = QLatin1Char(c.date);
        regional.timeSeparator = QLatin1Char(c.time);
        platform::config::RegionalSettings::setCurrent(regional);
        fs::remove_all(logDir);
        log("x", "", oct9);
        EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), c.bytes);
    }
}

TEST_F(EventLog, WrittenInTheLocalesCharacterSet) {
    const testsupport::ScopedCharacterSet utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    log("Relatório € 5", "", oct9);
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), "09/10/2024 14:05:07 - Relatório € 5\r\n");
}

TEST_F(EventLog, FirstMessageCreatesTheFileLaterOnesAppend) {
    const std::string day = "INICIO\r\n09/10/2024 15:00:00 - um\r\nFIM\r\n\r\n";
    log("INICIO", "", oct9);
    log("um", "", at(2024, 10, 9, 15, 0, 0));
    log("FIM", "", oct9);
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), day);

    log("INICIO", "", at(2024, 10, 10, 0, 0, 1));
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241010.txt"), "INICIO\r\n");
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), day);
}

TEST_F(EventLog, ExistingContentIsKeptAndFoldersAreCreated) {
    const fs::path deep = exeDir / "a" / "b";
    Writer({deep, {}}, clock({oct9})).save("x", "");
    EXPECT_EQ(readBytes(deep / "LogPDV" / "Notificacoes_241009.txt"), "09/10/2024 14:05:07 - x\r\n");

    fs::create_directories(logDir);
    writeBytes(logDir / "P241009.txt", "old line\r\n");
    log("new", "P", oct9);
    EXPECT_EQ(readBytes(logDir / "P241009.txt"), "old line\r\n09/10/2024 14:05:07 - new\r\n");
}

TEST_F(EventLog, FileDateAndTimestampAreReadSeparately) {
    // The call starts a second before midnight and writes just after it.
    Writer({exeDir, {}}, clock({at(2024, 10, 9, 23, 59, 59), at(2024, 10, 10, 0, 0, 0)})).save("virada", "");
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), "10/10/2024 00:00:00 - virada\r\n");
}

TEST_F(EventLog, APlaceThatCannotBeWrittenPassesTheMessageOn) {
    const std::string blocker = "a plain file where a folder should be";
    const fs::path fallback = exeDir / "state" / "r213" / "LogPDV";
    struct Case {
        const char* what;
        fs::path plainFile;  // empty: none
        fs::path executableFolder;
    };
    const Case cases[] = {
        {"LogPDV is a file", logDir, exeDir},
        {"the executable's folder lies under a file", exeDir / "bin", exeDir / "bin" / "sub"},
        {"the executable's folder is unknown", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.plainFile.empty()) writeBytes(c.plainFile, blocker);
        Writer events({c.executableFolder, {fallback}}, clock({oct9}));
        EXPECT_EQ(events.save("INICIO", ""), fallback / "Notificacoes_241009.txt");
        events.save("um", "");
        EXPECT_EQ(readBytes(fallback / "Notificacoes_241009.txt"), "INICIO\r\n09/10/2024 14:05:07 - um\r\n");
        if (!c.plainFile.empty()) {
            EXPECT_EQ(readBytes(c.plainFile), blocker);
            fs::remove(c.plainFile);
        }
        fs::remove_all(fallback);
    }
    // The place beside the executable, when it can be written, comes first.
    EXPECT_EQ(Writer({exeDir, {fallback}}, clock({oct9})).save("x", ""), logDir / "Notificacoes_241009.txt");
    EXPECT_FALSE(fs::exists(fallback));
}

// LogPDV as a link someone put there leads elsewhere: the module follows no
// link it did not make, and the message goes to the fallback instead.
TEST_F(EventLog, ALinkInLogPdvsPlaceIsNotFollowed) {
    const fs::path elsewhere = exeDir / "elsewhere";
    const fs::path fallback = exeDir / "state" / "r213" / "LogPDV";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, logDir);
    EXPECT_EQ(Writer({exeDir, {fallback}}, clock({oct9})).save("INICIO", ""), fallback / "Notificacoes_241009.txt");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(EventLog, AMessageNoPlaceTakesIsReportedOnce) {
    const fs::path fallbackParent = exeDir / "state";
    writeBytes(logDir, "x");
    writeBytes(fallbackParent, "x");
    Writer events({exeDir, {fallbackParent / "LogPDV"}}, clock({oct9}));
    try {
        events.save("perdida", "");
        ADD_FAILURE() << "the loss was not reported";
    } catch (const InOutError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(logDir.string()), std::string::npos) << what;
        EXPECT_NE(what.find((fallbackParent / "LogPDV").string()), std::string::npos) << what;
    }
    EXPECT_EQ(events.save("perdida também", ""), fs::path()) << "reported once, not on every message";
    // Once a place takes messages again, a later loss is reported again.
    fs::remove(fallbackParent);
    EXPECT_EQ(events.save("escrita", ""), fallbackParent / "LogPDV" / "Notificacoes_241009.txt");
    fs::remove_all(fallbackParent);
    writeBytes(fallbackParent, "x");
    EXPECT_THROW(events.save("perdida de novo", ""), InOutError);
}

TEST(EventLogPlaces, TheFallbackIsTheUsersStateFolder) {
    struct Case {
        const char* state;  // nullptr: unset
        const char* home;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"/srv/estado", "/home/ana", {"/srv/estado/r213/LogPDV"}},
        {nullptr, "/home/ana", {"/home/ana/.local/state/r213/LogPDV"}},
        {"relativo", "/home/ana", {"/home/ana/.local/state/r213/LogPDV"}},  // XDG: a relative path is ignored
        {nullptr, nullptr, {}},
    };
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string state = savedState ? savedState : "", home = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state ? c.state : "(no XDG_STATE_HOME)");
        c.state ? ::setenv("XDG_STATE_HOME", c.state, 1) : ::unsetenv("XDG_STATE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(platform::config::logFallbackFolders(), c.folders);
    }
    savedState ? ::setenv("XDG_STATE_HOME", state.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(EventLog, FileSystemErrorsRaise) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> prepare;
        int error;
    };
    const Case cases[] = {
        {"a folder in the file's place", [](const fs::path& file) { fs::create_directories(file); }, EISDIR},
        // Not followed, and never a wait for a reader.
        {"a link in the file's place", [](const fs::path& file) { fs::create_symlink("/dev/full", file); }, ELOOP},
        {"a FIFO in the file's place", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(logDir);
        fs::create_directories(logDir);
        const fs::path file = logDir / "Notificacoes_241009.txt";
        c.prepare(file);
        try {
            log("msg", "", oct9);
            ADD_FAILURE() << "no error raised";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.errorCode(), c.error) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(EventLog, FullPathLongerThan259CharactersRaises) {
    // Deep folders keep each name within the file system's own limit.
    fs::path exe = exeDir;
    while ((exe / "LogPDV" / "241009.txt").string().size() < 230) exe /= std::string(40, 'd');
    const fs::path folder = exe / "LogPDV";
    const std::size_t fixed = (folder / "241009.txt").string().size();
    ASSERT_LT(fixed, 259u);
    // "é" is two bytes but one character.
    std::string nome;
    for (std::size_t i = 0; i < 259 - fixed; ++i) nome += "é";

    Writer({exe, {}}, clock({oct9})).save("cabe", nome);
    EXPECT_TRUE(fs::exists(folder / (nome + "241009.txt")));

    try {
        Writer({exe, {}}, clock({oct9})).save("não cabe", nome + "x");
        ADD_FAILURE() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.errorCode(), ENAMETOOLONG);
    }
    EXPECT_FALSE(fs::exists(folder / (nome + "x241009.txt")));
}

// Runs `call` in a child process without root's right to ignore file
// permissions; returns 0 when it raised InOutError, 1 when it returned,
// 2 for any other exception, 3 when the rights could not be dropped.
int runUnprivileged(const std::function<void()>& call) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        try {
            call();
        } catch (const InOutError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A place this user may not write (an installed host's folder) passes the
// message to the fallback and keeps what is there; with no fallback the loss
// is reported.
TEST_F(EventLog, RefusedPlacesPassTheMessageOnAndKeepTheLog) {
    struct Case {
        const char* what;
        fs::perms folder;
        fs::perms file;  // none: no file beforehand
    };
    const Case cases[] = {
        {"a folder without write access", fs::perms::owner_read | fs::perms::owner_exec, fs::perms::none},
        {"an existing file that cannot be read", fs::perms::owner_all, fs::perms::owner_write},
        {"an existing file that cannot be written", fs::perms::owner_all, fs::perms::owner_read},
    };
    const bool root = ::geteuid() == 0;
    const fs::path fallback = exeDir / "state" / "LogPDV";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(logDir);
        fs::remove_all(exeDir / "state");
        fs::create_directories(logDir);
        fs::create_directories(fallback);
        const fs::path file = logDir / "Notificacoes_241009.txt";
        if (c.file != fs::perms::none) {
            writeBytes(file, "INICIO\r\n");
            fs::permissions(file, c.file);
        }
        fs::permissions(logDir, c.folder);
        if (root) {
            // The unprivileged child must own what the test wants it to be refused.
            ASSERT_EQ(::chown(exeDir.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(logDir.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown((exeDir / "state").c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
            if (c.file != fs::perms::none) {
                ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            }
        }
        const int lost = runUnprivileged([&] { log("mais uma", "", oct9); });
        if (lost == 3) GTEST_SKIP() << "running as root and unable to drop to an unprivileged user";
        EXPECT_EQ(lost, 0) << "0 = raised, 1 = returned, 2 = other error";
        const int passed = runUnprivileged([&] { Writer({exeDir, {fallback}}, clock({oct9})).save("mais uma", ""); });
        EXPECT_EQ(passed, 1) << "0 = raised, 1 = returned, 2 = other error";
        EXPECT_EQ(readBytes(fallback / "Notificacoes_241009.txt"), "09/10/2024 14:05:07 - mais uma\r\n");

        fs::permissions(logDir, fs::perms::owner_all);
        if (c.file != fs::perms::none) {
            fs::permissions(file, fs::perms::owner_all);
            EXPECT_EQ(readBytes(file), "INICIO\r\n");
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

TEST(EventLogHost, WritesBesideTheRunningExecutable) {
    const fs::path folder = session::hostExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::equivalent(folder / fs::path(program_invocation_name).filename(), "/proc/self/exe"));

    const std::string nome = "r213_test_" + std::to_string(::getpid()) + "_";
    auto expectedFile = [&] {
        char ymd[16];
        const std::tm t = session::localNow();
        std::strftime(ymd, sizeof ymd, "%y%m%d", &t);
        return folder / "LogPDV" / (nome + ymd + ".txt");
    };
    const fs::path before = expectedFile();
    saveLog("INICIO", nome);
    const fs::path after = expectedFile();
    const fs::path written = fs::exists(before) ? before : after;
    EXPECT_EQ(readBytes(written), "INICIO\r\n");
    fs::remove(before);
    fs::remove(after);
}

// Without a character set of its own (the C locale) the system's is Latin-1.
TEST(CodePage, ToLatin1InTheCLocale) {
    const testsupport::ScopedCharacterSet plain("C");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(platform::config::systemCodePage(), "ISO-8859-1");
    struct Case {
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"Relatório Controle Pré Embarque", "Relat\xF3rio Controle Pr\xE9 Embarque"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},  // first and last non-ASCII Latin-1 characters
        {"€ \xF0\x9F\x90\x84", "? ?"},     // outside Latin-1
        {"a\xC3", "a?"},                   // cut short
        {"\xC0\x8A", "??"},                // overlong line feed: neither byte starts a character
        {"\xFF\xFE", "??"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::config::utf8ToSystem(c.utf8), c.latin1) << c.utf8;
}

TEST(CodePage, BothWaysInAUtf8Locale) {
    const testsupport::ScopedCharacterSet utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    EXPECT_EQ(platform::config::systemCodePage(), "UTF-8");
    struct Case {
        std::string in, toSystem, toUtf8;
    };
    const Case cases[] = {
        {"Pré € \xF0\x9F\x90\x84", "Pré € \xF0\x9F\x90\x84", "Pré € \xF0\x9F\x90\x84"},
        {"a\xE9z", "a?z", "a\xEF\xBF\xBDz"},             // a Latin-1 byte is no UTF-8
        {"\xC0\x8A", "??", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong line feed, two ill-formed bytes either way
        {"a\xC3", "a?", "a\xEF\xBF\xBD"},                // cut short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::config::utf8ToSystem(c.in), c.toSystem) << c.in;
        EXPECT_EQ(platform::config::systemToUtf8(c.in), c.toUtf8) << c.in;
    }
}

}  // namespace
