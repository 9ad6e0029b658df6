// The module loader: a library loaded by path (from a folder of its own,
// with what it needs beside it, under a name with an accent), its symbols,
// its unload, and the system's reasons when it cannot be loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/files/host.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::files::SharedLibrary;

fs::path utf8Path(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder_);
        fs::copy_file(utf8Path(R213_TEST_MODULE), folder_ / utf8Path(R213_TEST_MODULE).filename());
        fs::copy_file(utf8Path(R213_TEST_MODULE_BASE), folder_ / utf8Path(R213_TEST_MODULE_BASE).filename());
    }
    std::string module() const { return dir_.path() + "/módulos/" + utf8Path(R213_TEST_MODULE).filename().string(); }
    std::string error(const std::string& path) const {
        try {
            SharedLibrary library(path);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "loaded";
    }
    testsupport::TempDir dir_{"r213-loader-"};
    fs::path folder_ = utf8Path(dir_.path() + "/módulos");
};

TEST_F(Loader, LoadsAModuleWithWhatItNeedsBesideItAndUnloadsIt) {
    SharedLibrary library(module());
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(library.symbol("r213TestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.symbol("r213NoSuchEntry"), nullptr);
    EXPECT_TRUE(library.unload());
    EXPECT_EQ(library.symbol("r213TestAnswer"), nullptr) << "nothing once unloaded";
    EXPECT_TRUE(library.unload()) << "a second unload has nothing to do";
}

// Each refusal names the file and gives the system's reason after it.
TEST_F(Loader, SaysWhichFileCouldNotBeLoadedAndWhy) {
    const std::string missing = dir_.file("missing-module.so");
    std::ofstream(dir_.file("not-a-module.so"), std::ios::binary) << "MZ, but no more of a library than this";
    fs::remove(folder_ / utf8Path(R213_TEST_MODULE_BASE).filename());
    for (const std::string& path : {missing, dir_.file("not-a-module.so"), module()}) {
        SCOPED_TRACE(path);
        const std::string said = error(path);
        ASSERT_NE(said, "loaded");
        EXPECT_EQ(said.rfind("Cannot load the module: ", 0), 0u) << said;
        const size_t named = said.find(path);
        ASSERT_NE(named, std::string::npos) << said;
        EXPECT_GT(said.size(), named + path.size() + 2) << "no reason after the name: " << said;
    }
}

}  // namespace
