// The report command where only POSIX systems can test it: a FIFO for its
// output, a file size limit that fails its write, and a read-only folder
// for its database that even root must respect.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "tests/apps/r213-report/report_command.h"

namespace {

// The command run in a child that `inChild` changes before it starts.
CommandResult runIn(const QString& program, const QStringList& args, const QStringList& env,
                    const std::function<void()>& inChild) {
    QProcess p;
    p.setProcessEnvironment(commandEnvironment(env));
    p.setChildProcessModifier(inChild);
    p.start(program, args, QIODevice::ReadWrite | QIODevice::Text);
    return finished(p);
}

TEST_F(ReportCommand, WritesIntoAFifoInsteadOfReplacingIt) {
    const QString fifo = dir->filePath(QStringLiteral("report.fifo"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QByteArray received;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly)) received = f.readAll();
    }));
    reader->start();
    const CommandResult r = run(QStringLiteral(R213_REPORT), args(fifo));
    if (r.exitCode != 0) {  // let the reader go before failing
        const int fd = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    reader->wait();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(received.startsWith("%PDF-")) << received.left(20).toStdString();
    EXPECT_TRUE(received.trimmed().endsWith("%%EOF"));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    QFile::remove(fifo);
}

// A child limited to a small file size gets EFBIG from the kernel, as a full
// disk gives ENOSPC: either way the system's words reach the user.
TEST_F(ReportCommand, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    for (const char* kind : {"--pdf", "--archive"}) {
        SCOPED_TRACE(kind);
        const QString out = dir->filePath(QStringLiteral("limited.out"));
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old report");
        old.close();
        QStringList a = args(out);
        a[a.indexOf(QStringLiteral("--pdf"))] = QLatin1String(kind);
        // The font library leaks a little on this early exit; that is not what is tested here.
        const QStringList noLeakCheck = {QStringLiteral("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")};
        const CommandResult r = runIn(QStringLiteral(R213_REPORT), a, noLeakCheck, [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("Unknown error"))) << r.err.toStdString();
        EXPECT_EQ(contents(out), QByteArray("old report"));
        EXPECT_TRUE(QDir(dir->path()).entryList({QStringLiteral(".limited.out.*")}, QDir::Hidden | QDir::Files).isEmpty());
    }
}

// A reader needs no write access beside the database and leaves nothing of
// its own there. Run as another user when the tests run as root, for whom
// no folder is read-only.
TEST_F(ReportCommand, ReportsOnADatabaseInAReadOnlyFolder) {
    QDir root(dir->path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("shelf")) && root.mkpath(QStringLiteral("desk")));
    const QString shelf = dir->filePath(QStringLiteral("shelf")), desk = dir->filePath(QStringLiteral("desk"));
    const QString shelved = shelf + QStringLiteral("/plant.db");
    QFile::remove(shelved);
    ASSERT_TRUE(QFile::copy(db, shelved));
    ::chmod(shelved.toLocal8Bit().constData(), 0444);
    ::chmod(shelf.toLocal8Bit().constData(), 0555);
    ::chmod(desk.toLocal8Bit().constData(), 0777);
    ::chmod(dir->path().toLocal8Bit().constData(), 0755);
    const platform::config::Settings s = platform::config::Settings::load(settings.toStdString());
    const QStringList env = {QStringLiteral("R213_SETTINGS=") + dir->filePath(QStringLiteral("absent.ini")),
                             QStringLiteral("R213_DEMO_PASSWORD=") + QString::fromStdString(s.value("demo.password")),
                             QStringLiteral("R213_ROLE_PASSWORD=") + QString::fromStdString(s.value("database.role_password")),
                             QStringLiteral("HOME=") + desk};
    const bool root_ = ::geteuid() == 0;
    QStringList a = args(desk + QStringLiteral("/shelf.pdf"));
    a[a.indexOf(QStringLiteral("--db")) + 1] = shelved;
    a.remove(a.indexOf(QStringLiteral("--settings")), 2);
    const CommandResult r = runIn(QStringLiteral(R213_REPORT), a, env, [root_] {
        if (root_ && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    });
    ::chmod(shelf.toLocal8Bit().constData(), 0755);
    ::chmod(dir->path().toLocal8Bit().constData(), 0700);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(desk + QStringLiteral("/shelf.pdf")));
    EXPECT_EQ(QDir(shelf).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plant.db")});
}

}  // namespace
