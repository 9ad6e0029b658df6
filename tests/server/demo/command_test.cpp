// The r213-demo-db command: refuses to run without its secrets or with bad
// arguments, never prints a secret, and lists the same shipments for the same seed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode;
    std::string out, err;
};

class DemoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("r213-demo-cmd-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::random_device rd;
        role_ = "R" + std::to_string(rd()) + std::to_string(rd());
        user_ = "u" + std::to_string(rd()) + std::to_string(rd());
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Result run(const std::string& env, const std::string& args) {
        const std::string cmd = "env -u R213_ROLE_PASSWORD -u R213_DEMO_PASSWORD -u R213_DEMO_USER " + env + " " + R213_DEMO_DB +
                                " " + args + " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
    }

    std::string out(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::string role_, user_;
};

TEST_F(DemoCommand, RefusesWithAClearMessage) {
    struct Case {
        std::string env, args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"R213_DEMO_PASSWORD=" + user_, "--days 2 --seed 1 --out " + out("a.db"), 1, "database.role_password"},
        {"R213_ROLE_PASSWORD=" + role_, "--days 2 --seed 1 --out " + out("a.db"), 1, "demo.password"},
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_, "--days 0 --seed 1 --out " + out("a.db"), 2, "--days"},
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_, "--days 2 --seed x --out " + out("a.db"), 2, "--seed"},
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_, "--days 2 --seed 1", 2, "--out"},
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_,
         "--days 2 --seed 1 --end 2026-02-30 --out " + out("a.db"), 2, "2026-02-30"},
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_,
         "--days 2 --seed 1 --settings " + out("a.ini") + "/x --out " + out("a.db"), 1, "a.ini"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.env, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(role_), std::string::npos);
        EXPECT_EQ(r.err.find(user_), std::string::npos);
        EXPECT_FALSE(fs::exists(out("a.db")));
    }
}

TEST_F(DemoCommand, SameSeedSameListingAndNoSecretShown) {
    const std::string env = "R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_;
    const Result a = run(env, "--days 3 --seed 9 --out " + out("a.db"));
    const Result b = run(env, "--days 3 --seed 9 --out " + out("b.db"));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out.substr(0, a.out.find('\n')), "company\tdate\tdestination\torders\tboxes");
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
    const std::string env = "R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_;
    std::ofstream(out("r213.ini")) << "[demo]\nuser=EXPEDICAO\n";
    ::chmod(out("r213.ini").c_str(), 0600);
    std::ofstream(out("notes.txt")) << "not a database\n";
    fs::create_directory(out("folder"));
    ASSERT_EQ(::mkfifo(out("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::link(out("r213.ini").c_str(), out("settings-alias.db").c_str()), 0);
    const struct {
        std::string args;
        int exitCode;
        std::string says;
    } cases[] = {
        {"--days 1 --seed 1 --settings " + out("r213.ini") + " --out " + out("settings-alias.db"), 1,
         "it is the settings file in use"},
        {"--days 1 --seed 1 --out " + out("notes.txt"), 1, "it is not a plant database (give --force to replace it)"},
        {"--days 1 --seed 1 --out " + out("folder"), 1, "it is a folder"},
        {"--days 1 --seed 1 --out " + out("fifo"), 1, "it is a device or FIFO"},
        {"--days 1 --seed 1 --out " + out("missing") + "/a.db", 1, "does not exist"},
        {"--days 2147483647 --seed 1 --out " + out("a.db"), 2, "--days needs a whole number from 1 to 3650"},
        {"--days 1 --seed 1 --seed 2 --out " + out("a.db"), 2, "--seed is given more than once"},
        {"--days 1 --seed 1 --fast --out " + out("a.db"), 2, "unknown option --fast"},
    };
    for (const auto& c : cases) {
        const Result r = run(env, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(out("a.db")));
    }
    EXPECT_EQ(slurp(out("r213.ini")), "[demo]\nuser=EXPEDICAO\n");
    EXPECT_EQ(fs::status(out("r213.ini")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(slurp(out("notes.txt")), "not a database\n");
    EXPECT_EQ(fs::status(out("fifo")).type(), fs::file_type::fifo);
}

TEST_F(DemoCommand, ReplacesAPlantDatabaseOrWithForceAnyFileAndCleansDeadRunsPartials) {
    const std::string env = "R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_;
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string partial = out(".a.db.r213-partial-") + std::to_string(dead);
    for (const char* suffix : {"", "-journal"}) std::ofstream(partial + suffix) << "left by a killed run";
    std::ofstream(out("a.db")) << "notes";
    ::chmod(out("a.db").c_str(), 0640);
    const Result forced = run(env, "--days 1 --seed 3 --force --out " + out("a.db"));
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    const Result again = run(env, "--days 1 --seed 4 --out " + out("a.db"));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(fs::status(out("a.db")).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.db", "err", "out"}));
}

}  // namespace
