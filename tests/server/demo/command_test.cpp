// The r213-demo-db command: refuses to run without its secrets or with bad
// arguments, never prints a secret, and lists the same shipments for the same seed.
#include <gtest/gtest.h>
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
        const std::string cmd = "env -u R213_ROLE_PASSWORD -u R213_DEMO_PASSWORD -u R213_DEMO_USER " + env + " " + R213_DEMO_DB + " " + args + " >" +
                                (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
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
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_, "--days 2 --seed 1 --end 2026-02-30 --out " + out("a.db"), 2, "2026-02-30"},
        {"R213_ROLE_PASSWORD=" + role_ + " R213_DEMO_PASSWORD=" + user_, "--days 2 --seed 1 --settings " + out("a.ini") + "/x --out " + out("a.db"), 1,
         "a.ini"},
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

}  // namespace
