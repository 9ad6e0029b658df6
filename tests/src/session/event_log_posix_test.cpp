// The event log where only POSIX systems can make it fail (a folder or file
// whose permission bits refuse this user), its fallback in the user's state
// folder, and its character set where the process locale names it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/config/code_page.h"
#include "platform/config/installation.h"
#include "tests/src/session/event_log_folder.h"

namespace fs = std::filesystem;
using Writer = session::EventLog;
using session::InOutError;

namespace {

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

// A character Latin-1 lacks is a question mark.
TEST_F(EventLog, ACharacterTheCharacterSetLacksIsAQuestionMark) {
    log("preço € 5", "", oct9);
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), "09/10/2024 14:05:07 - pre\xE7o ? 5\r\n");
}

TEST_F(EventLog, WrittenInTheLocalesCharacterSet) {
    const testsupport::ScopedCharacterSet utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    log("Relatório € 5", "", oct9);
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), "09/10/2024 14:05:07 - Relatório € 5\r\n");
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
