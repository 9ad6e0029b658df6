/*
 * Saves messages through the event log and compares the bytes and file names left on disk with
 * expected ones. Most tests use the fixture's `log`, which builds a fresh writer per message with
 * one fixed time and no fallback, so a refused message raises. Tests about fallback places,
 * repeated losses or two clock readings build the writer themselves. The tests share the fixture's
 * temporary folder, so loops over cases clear the log folder between rounds. The last test leaves
 * the fixture and writes beside the real test program with the real clock, removing its files
 * afterwards.
 */
#include "src/session/event_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/native.h"
#include "tests/src/session/event_log_folder.h"
#include "tests/support/system_features.h"

namespace fs = std::filesystem;
using Writer = session::EventLog;
using session::InOutError;
using session::saveLog;

namespace {

// A path with '/' between its names, as Windows takes either.
std::string generic(std::string path) {
    // Fit only for comparing texts: on POSIX a backslash is an ordinary character of a name, so
    // the result may not open the same file.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

TEST_F(EventLog, LinesAndFileNames) {
    struct Case {
        const char* nome;
        const char* msg;
        std::tm when;
        const char* file;
        const char* bytes;
    };
    // The rows pin these rules: capital INICIO or FIM drops the timestamp, and FIM adds an empty
    // line after it unless INICIO is there too. Lower case counts as ordinary text. An empty
    // `nome` becomes "Notificacoes_", and the date follows as yymmdd, so "PDV_" on 3 February 2001
    // gives PDV_010203.txt. File names are UTF-8 while the contents are Latin-1.
    const Case cases[] = {
        {"", "INICIO do turno", oct9, "Notificacoes_241009.txt", "INICIO do turno\r\n"},
        {"", "Processo FIM", oct9, "Notificacoes_241009.txt", "Processo FIM\r\n\r\n"},
        {"", "FIM antes de INICIO", oct9, "Notificacoes_241009.txt", "FIM antes de INICIO\r\n"},
        {"", "inicio em minúsculas", oct9, "Notificacoes_241009.txt", "09/10/2024 14:05:07 - inicio em min\xFAsculas\r\n"},
        {"", "fim", oct9, "Notificacoes_241009.txt", "09/10/2024 14:05:07 - fim\r\n"},
        {"P", "x", oct9, "P241009.txt", "09/10/2024 14:05:07 - x\r\n"},
        {"PDV_", "Relatório", at(2001, 2, 3, 4, 5, 6), "PDV_010203.txt", "03/02/2001 04:05:06 - Relat\xF3rio\r\n"},
        {"Ação", "preço 5", at(2099, 12, 31, 23, 59, 59), "A\xC3\xA7\xC3\xA3o991231.txt",
         "31/12/2099 23:59:59 - pre\xE7o 5\r\n"},
        {"", "", oct9, "Notificacoes_241009.txt", "09/10/2024 14:05:07 - \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        // Several rows share one file name, and saving appends, so a leftover file would put
        // earlier messages before the expected bytes.
        fs::remove_all(logDir);
        log(c.msg, c.nome, c.when);
        // Exactly one entry, so a message that also landed under a second, wrongly encoded name
        // would be noticed.
        ASSERT_EQ(std::distance(fs::directory_iterator(logDir), fs::directory_iterator()), 1);
        EXPECT_EQ(readBytes(logDir / utf8Path(c.file)), c.bytes);
    }
}

TEST_F(EventLog, NamesStayInsideTheFolderAndFilesAreNotForEveryone) {
    // The explicit length 5 keeps the NUL and the "x" after it; without it the string would end at
    // "nul" and be an acceptable name.
    for (const std::string& nome : std::vector<std::string>{"../escaped", "sub/x", "a\\b", std::string("nul\0x", 5)}) {
        SCOPED_TRACE(nome);
        try {
            log("x", nome, oct9);
            ADD_FAILURE() << "accepted";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.errorCode(), EINVAL);
        }
    }
    // The log folder itself may have been created before the name was refused, so one entry is
    // allowed if it is that folder, and none otherwise.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(exeDir), fs::recursive_directory_iterator()),
              fs::exists(logDir) ? 1 : 0)
        << "nothing written anywhere";
    log("x", "", oct9);
    if (testsupport::hasModeBits()) {
        const unsigned mode = testsupport::modeOf((logDir / "Notificacoes_241009.txt").string());
        // The mask covers write and execute for the group and everything for others; group read
        // stays allowed. So 0640 passes, while 0644 leaves 0004 and fails.
        EXPECT_EQ(mode & 0037, 0u) << std::oct << mode;
    }
}

TEST_F(EventLog, TimestampUsesTheRegionalSeparators) {
    struct Case {
        char date, time;
        const char* bytes;
    };
    // Only the timestamp changes with the separators; the file is still found under 241009. The
    // fixture's TearDown puts the previous settings back.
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

TEST_F(EventLog, FirstMessageCreatesTheFileLaterOnesAppend) {
    const std::string day = "INICIO\r\n09/10/2024 15:00:00 - um\r\nFIM\r\n\r\n";
    log("INICIO", "", oct9);
    log("um", "", at(2024, 10, 9, 15, 0, 0));
    // Stamped earlier than the line before it, yet still written last: the order in the file is
    // that of the calls, not of the times.
    log("FIM", "", oct9);
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), day);

    log("INICIO", "", at(2024, 10, 10, 0, 0, 1));
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241010.txt"), "INICIO\r\n");
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), day);
}

TEST_F(EventLog, ExistingContentIsKeptAndFoldersAreCreated) {
    // Neither "a" nor "b" exists yet, so the writer has to create the whole chain as well as
    // LogPDV.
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
    // The first clock reading names the file and the second stamps the line. One reading used for
    // both would give "09/10/2024 23:59:59" here.
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), "10/10/2024 00:00:00 - virada\r\n");
}

TEST_F(EventLog, APlaceThatCannotBeWrittenPassesTheMessageOn) {
    const std::string blocker = "a plain file where a folder should be";
    const fs::path fallback = exeDir / "state" / "r213" / "LogPDV";
    // `plainFile` is written as an ordinary file to block the way; `executableFolder` is what the
    // writer is told, and empty means unknown.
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
        // `save` returns the path of the file that took the message, which shows which place was
        // chosen.
        EXPECT_EQ(events.save("INICIO", ""), fallback / "Notificacoes_241009.txt");
        events.save("um", "");
        EXPECT_EQ(readBytes(fallback / "Notificacoes_241009.txt"), "INICIO\r\n09/10/2024 14:05:07 - um\r\n");
        if (!c.plainFile.empty()) {
            EXPECT_EQ(readBytes(c.plainFile), blocker);
            // With the blocker gone, the log folder can be created again, which the check after
            // the loop relies on.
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
    // The link's target is writable, so a writer that followed the link would have left a file
    // here.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(EventLog, AMessageNoPlaceTakesIsReportedOnce) {
    const fs::path fallbackParent = exeDir / "state";
    writeBytes(logDir, "x");
    writeBytes(fallbackParent, "x");
    // One writer serves the whole test, because whether a loss was already reported is remembered
    // between its calls.
    Writer events({exeDir, {fallbackParent / "LogPDV"}}, clock({oct9}));
    try {
        events.save("perdida", "");
        ADD_FAILURE() << "the loss was not reported";
    } catch (const InOutError& e) {
        // The error has to name both places tried, so that whoever reads it knows where to look.
        const std::string what = e.what();
        EXPECT_NE(what.find(logDir.string()), std::string::npos) << what;
        EXPECT_NE(what.find((fallbackParent / "LogPDV").string()), std::string::npos) << what;
    }
    EXPECT_EQ(events.save("perdida também", ""), fs::path()) << "reported once, not on every message";
    // Once a place takes messages again, a later loss is reported again.
    fs::remove(fallbackParent);
    // The log folder is still blocked by a plain file, so only the fallback can take this message;
    // its success is what arms the report again.
    EXPECT_EQ(events.save("escrita", ""), fallbackParent / "LogPDV" / "Notificacoes_241009.txt");
    fs::remove_all(fallbackParent);
    writeBytes(fallbackParent, "x");
    EXPECT_THROW(events.save("perdida de novo", ""), InOutError);
}

TEST_F(EventLog, FileSystemErrorsRaise) {
    struct Case {
        const char* what;
        // Receives the log file's path and puts the obstacle there.
        std::function<bool(const fs::path& file)> prepare;  // false where the system cannot make it
        int error;
    };
    const fs::path kept = exeDir / "kept.txt";
    writeBytes(kept, "kept\r\n");
    const Case cases[] = {
        {"a folder in the file's place", [](const fs::path& file) { return fs::create_directories(file); }, EISDIR},
        // Not followed (what it names stays as it was), and never a wait for a reader.
        {"a link in the file's place",
         [&](const fs::path& file) { return testsupport::makeSymbolicLink(kept.string(), file.string()); }, ELOOP},
        {"a FIFO in the file's place", [](const fs::path& file) { return testsupport::makeFifo(file.string()); }, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(logDir);
        // The folder must exist first, since a link or FIFO cannot be made inside a missing one.
        fs::create_directories(logDir);
        const fs::path file = logDir / "Notificacoes_241009.txt";
        if (!c.prepare(file)) continue;  // no FIFOs on Windows, no links under wine
        try {
            log("msg", "", oct9);
            ADD_FAILURE() << "no error raised";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.errorCode(), c.error) << e.what();
            // Both sides go through `generic`, so a mix of slashes and backslashes in the error
            // text does not matter.
            EXPECT_NE(generic(e.what()).find(generic(file.string())), std::string::npos) << e.what();
        }
    }
    // Checked after all the cases: neither writing through the link nor clearing the folder
    // touched the file it names.
    EXPECT_EQ(readBytes(kept), "kept\r\n");
}

TEST_F(EventLog, FullPathLongerThan259CharactersRaises) {
    // Deep folders keep each name within the file system's own limit.
    fs::path exe = exeDir;
    while ((exe / "LogPDV" / "241009.txt").string().size() + 41 < 250) exe /= std::string(40, 'd');
    const fs::path folder = exe / "LogPDV";
    const std::size_t fixed = (folder / "241009.txt").string().size();
    // Also protects the unsigned subtraction below, which would wrap to a huge count if `fixed`
    // exceeded 259.
    ASSERT_LT(fixed, 259u);
    // "é" is two bytes but one character.
    std::string nome;
    // Fills the path to exactly 259 characters. If `fixed` is 240, 19 letters are added: 259
    // characters but 278 bytes, so a limit counted in bytes would refuse a path that fits.
    for (std::size_t i = 0; i < 259 - fixed; ++i) nome += "é";

    Writer({exe, {}}, clock({oct9})).save("cabe", nome);
    EXPECT_TRUE(fs::exists(folder / utf8Path(nome + "241009.txt")));

    try {
        // One character more makes 260, the first length refused.
        Writer({exe, {}}, clock({oct9})).save("não cabe", nome + "x");
        ADD_FAILURE() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.errorCode(), ENAMETOOLONG);
    }
    EXPECT_FALSE(fs::exists(folder / utf8Path(nome + "x241009.txt")));
}

TEST(EventLogHost, WritesBesideTheRunningExecutable) {
    const fs::path folder = session::hostExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // Compares the files themselves, so two spellings of the same path still match.
    EXPECT_TRUE(fs::equivalent(folder / fs::path(testsupport::programName()).filename(), testsupport::runningProgram()));

    // The process id keeps runs going on at the same time out of each other's file.
    const std::string nome = "r213_test_" + std::to_string(platform::files::currentProcessId()) + "_";
    auto expectedFile = [&] {
        char ymd[16];
        const std::tm t = session::localNow();
        std::strftime(ymd, sizeof ymd, "%y%m%d", &t);
        return folder / "LogPDV" / (nome + ymd + ".txt");
    };
    // The real clock may pass midnight during the save, so the name is worked out before and after
    // it, and whichever file exists is read.
    const fs::path before = expectedFile();
    saveLog("INICIO", nome);
    const fs::path after = expectedFile();
    const fs::path written = fs::exists(before) ? before : after;
    EXPECT_EQ(readBytes(written), "INICIO\r\n");
    fs::remove(before);
    // Usually the same path as `before`; removing a file that is already gone is no error.
    fs::remove(after);
}

}  // namespace
