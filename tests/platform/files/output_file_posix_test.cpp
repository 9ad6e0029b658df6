// Outputs on what only POSIX systems have: a FIFO written as it is, and a
// file size limit that makes a write fail part way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/output_file.h"
#include "tests/platform/files/output_folder.h"

namespace {

using platform::files::OutputError;
using platform::files::OutputFile;

TEST_F(Output, WritesAFifoDirectlyInsteadOfReplacingIt) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(path("pipe"));
        std::ostringstream s;
        s << in.rdbuf();
        received = s.str();
    });
    {
        OutputFile out(path("pipe"));
        EXPECT_TRUE(out.isStream());
        out.write("%PDF-1.4", 8);
        out.commit();
    }
    reader.join();
    EXPECT_EQ(received, "%PDF-1.4");
    struct stat st {};
    ASSERT_EQ(::lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(names(), (std::vector<std::string>{"pipe"}));
}

// In a child limited to a small file size, the write fails with EFBIG; the
// message must carry the system's words, and the old file survive.
TEST_F(Output, AFailedWriteSaysWhyInTheSystemsWords) {
    write("r.raf", "old");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string said = "no error";
        try {
            OutputFile out(path("r.raf"));
            const std::string big(4096, 'x');
            out.write(big.data(), big.size());
            out.commit();
        } catch (const OutputError& e) {
            said = e.what();
        }
        (void)!::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    char buffer[512] = {};
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer - 1);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string said(buffer, size_t(std::max<ssize_t>(n, 0)));
    EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
    EXPECT_EQ(said.find("Unknown error"), std::string::npos) << said;
    EXPECT_EQ(read("r.raf"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"r.raf"}));
}

}  // namespace
