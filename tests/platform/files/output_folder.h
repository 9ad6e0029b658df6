/*
 * Gives file tests a temporary folder and helpers that take names relative to it, so a test can
 * set up files, run an output and compare the bytes and the full listing afterwards.
 */
#pragma once
// A folder of the test's own where outputs are written, with its files read
// and listed as bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/native.h"
#include "tests/support/temporary_folder.h"

class Output : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text, unsigned mode = 0644) const {
        std::ofstream(path(name), std::ios::binary) << text;
        // The temporary stream above has already closed the file when its mode is set.
        platform::files::setModeOf(path(name), mode);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        // Directory iteration has no defined order.
        std::sort(out.begin(), out.end());
        return out;
    }
    testsupport::TempDir folder_{"r213-output-"};
    // Initialised from folder_, which must stay declared before it.
    std::filesystem::path dir_ = folder_.path();
};
