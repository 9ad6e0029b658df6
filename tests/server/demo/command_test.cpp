// The r213-demo-db command: refuses to run without its secrets or with bad
// arguments, never prints a secret, and lists the same shipments for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/files/native.h"
#include "tests/support/child_process.h"
#include "tests/support/system_features.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;
using Variables = std::vector<std::pair<std::string, std::string>>;

// Each test runs the command as a child process and judges it only from outside: exit code,
// standard output, standard error and the files left in the folder. GoogleTest builds a new
// fixture for each test, so folder and secrets are not shared between tests, though runs within
// one test do see each other's files.
class DemoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Secrets are drawn afresh for each test, so finding one in the output means the command
        // echoed it, not that a fixed message happens to contain the same text.
        std::random_device rd;
        role_ = "R" + std::to_string(rd()) + std::to_string(rd());
        user_ = "u" + std::to_string(rd()) + std::to_string(rd());
    }

    // Reads bytes unchanged, so comparisons are exact. A file that can't be opened gives an empty
    // string, so comparing with known text also proves the file is still there.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The command with no secrets from the caller's environment but those given.
    testsupport::ProgramResult run(const Variables& env, const Args& args) {
        return testsupport::runProgram(R213_DEMO_DB, args, {env, {"R213_ROLE_PASSWORD", "R213_DEMO_PASSWORD", "R213_DEMO_USER"}});
    }
    // The complete set the command needs. The refusal test passes one of the two by hand instead
    // to see the other reported as absent.
    Variables secrets() const { return {{"R213_ROLE_PASSWORD", role_}, {"R213_DEMO_PASSWORD", user_}}; }

    // Only builds a path; nothing is created. It returns a string so that callers can append to
    // it, as in out("a.db") + ".tmp".
    std::string out(const char* name) const { return (dir_ / name).string(); }

    // Must stay declared before dir_: members are initialised in declaration order, and dir_ takes
    // its path from this one.
    testsupport::TempDir folder_{"r213-demo-cmd-"};
    fs::path dir_ = folder_.path();
    std::string role_, user_;
};

TEST_F(DemoCommand, RefusesWithAClearMessage) {
    // Exit code 2 is expected for bad arguments, 1 for an absent secret or an unusable settings
    // path. The date 2026-02-30 has the right form but names no real day, so checking the format
    // alone would let it through.
    struct Case {
        Variables env;
        Args args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{{"R213_DEMO_PASSWORD", user_}}, {"--days", "2", "--seed", "1", "--out", out("a.db")}, 1, "database.role_password"},
        {{{"R213_ROLE_PASSWORD", role_}}, {"--days", "2", "--seed", "1", "--out", out("a.db")}, 1, "demo.password"},
        {secrets(), {"--days", "0", "--seed", "1", "--out", out("a.db")}, 2, "--days"},
        {secrets(), {"--days", "2", "--seed", "x", "--out", out("a.db")}, 2, "--seed"},
        {secrets(), {"--days", "2", "--seed", "1"}, 2, "--out"},
        {secrets(), {"--days", "2", "--seed", "1", "--end", "2026-02-30", "--out", out("a.db")}, 2, "2026-02-30"},
        {secrets(), {"--days", "2", "--seed", "1", "--settings", out("a.ini") + "/x", "--out", out("a.db")}, 1, "a.ini"},
    };
    // All rows name the same a.db or no output, and none may create it. A file left by one row
    // would therefore also fail the rows after it.
    for (const auto& c : cases) {
        const testsupport::ProgramResult r = run(c.env, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(role_), std::string::npos);
        EXPECT_EQ(r.err.find(user_), std::string::npos);
        EXPECT_FALSE(fs::exists(out("a.db")));
    }
}

// The two runs differ only in the output name, so equal listings also show that the path is not
// part of the listing.
TEST_F(DemoCommand, SameSeedSameListingAndNoSecretShown) {
    const testsupport::ProgramResult a = run(secrets(), {"--days", "3", "--seed", "9", "--out", out("a.db")});
    const testsupport::ProgramResult b = run(secrets(), {"--days", "3", "--seed", "9", "--out", out("b.db")});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out.substr(0, a.out.find('\n')), "company\tdate\tdestination\torders\tboxes");
    // The header accounts for one line break, so more than one means at least one shipment was
    // listed. Without this, two empty listings would count as equal.
    EXPECT_GT(std::count(a.out.begin(), a.out.end(), '\n'), 1);
    EXPECT_EQ(a.out, b.out);
    EXPECT_TRUE(fs::exists(out("a.db")));
    EXPECT_FALSE(fs::exists(out("a.db") + ".tmp"));
    for (const auto* text : {&a.out, &a.err}) {
        EXPECT_EQ(text->find(role_), std::string::npos);
        EXPECT_EQ(text->find(user_), std::string::npos);
    }
}

TEST_F(DemoCommand, RefusesOutputsItMustNotReplaceAndLeavesThemAsTheyWere) {
    std::ofstream(out("r213.ini"), std::ios::binary) << "[demo]\nuser=EXPEDICAO\n";
    // The mode is set here so that the end of the test can tell whether a refused run changed it.
    platform::files::setModeOf(out("r213.ini"), 0600);
    std::ofstream(out("notes.txt"), std::ios::binary) << "not a database\n";
    fs::create_directory(out("folder"));
    // A second name for the settings file itself. The two paths differ as text, so the command has
    // to compare the files, not their names, to refuse this output.
    fs::create_hard_link(out("r213.ini"), out("settings-alias.db"));
    struct Case {
        Args args;
        int exitCode;
        std::string says;
    };
    // 2147483647 still fits a 32-bit int, so that row tests the limit of 3650 and not a failure to
    // read the number.
    std::vector<Case> cases = {
        {{"--days", "1", "--seed", "1", "--settings", out("r213.ini"), "--out", out("settings-alias.db")},
         1,
         "it is the settings file in use"},
        {{"--days", "1", "--seed", "1", "--out", out("notes.txt")}, 1, "it is not a plant database (give --force to replace it)"},
        {{"--days", "1", "--seed", "1", "--out", out("folder")}, 1, "it is a folder"},
        {{"--days", "1", "--seed", "1", "--out", out("missing") + "/a.db"}, 1, "does not exist"},
        {{"--days", "2147483647", "--seed", "1", "--out", out("a.db")}, 2, "--days needs a whole number from 1 to 3650"},
        {{"--days", "1", "--seed", "1", "--seed", "2", "--out", out("a.db")}, 2, "--seed is given more than once"},
        {{"--days", "1", "--seed", "1", "--fast", "--out", out("a.db")}, 2, "unknown option --fast"},
    };
    // Where no FIFO can be made, both its row and the type check at the end are skipped.
    const bool fifo = testsupport::makeFifo(out("fifo"));
    if (fifo) cases.push_back({{"--days", "1", "--seed", "1", "--out", out("fifo")}, 1, "it is a device or FIFO"});
    for (const auto& c : cases) {
        const testsupport::ProgramResult r = run(secrets(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args.back() << "\n" << r.err;
        EXPECT_FALSE(fs::exists(out("a.db")));
    }
    EXPECT_EQ(slurp(out("r213.ini")), "[demo]\nuser=EXPEDICAO\n");
    if (testsupport::hasModeBits()) {
        EXPECT_EQ(testsupport::modeOf(out("r213.ini")), 0600u);
    }
    EXPECT_EQ(slurp(out("notes.txt")), "not a database\n");
    if (fifo) {
        EXPECT_EQ(fs::status(out("fifo")).type(), fs::file_type::fifo);
    }
}

TEST_F(DemoCommand, ReplacesAPlantDatabaseOrWithForceAnyFileAndCleansDeadRunsPartials) {
    // Named after a process that no longer runs: for process 4242 the file would be
    // .a.db.r213-partial-4242, with a -journal file beside it. The command should take both for
    // leftovers and remove them.
    const std::string partial = out(".a.db.r213-partial-") + std::to_string(testsupport::deadProcessId());
    for (const char* suffix : {"", "-journal"}) std::ofstream(partial + suffix) << "left by a killed run";
    std::ofstream(out("a.db")) << "notes";
    platform::files::setModeOf(out("a.db"), 0640);
    // The existing file holds plain text, so this run needs --force. The next run goes without it,
    // because by then a.db is a plant database.
    const testsupport::ProgramResult forced = run(secrets(), {"--days", "1", "--seed", "3", "--force", "--out", out("a.db")});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    const testsupport::ProgramResult again = run(secrets(), {"--days", "1", "--seed", "4", "--out", out("a.db")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    if (testsupport::hasModeBits()) {
        // The mode given to the text file must survive both replacements.
        EXPECT_EQ(testsupport::modeOf(out("a.db")), 0640u);
    }
    std::vector<std::string> left;
    // The iterator also returns names that start with a dot, so a leftover partial would show up
    // here. Its order is unspecified, hence the sort.
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.db"}));
}

}  // namespace
