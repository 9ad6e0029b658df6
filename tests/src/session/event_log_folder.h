#pragma once
// A folder of the test's own standing for the host's executable folder, with
// the event log's clock given by the test and its bytes read back.

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/config/regional_settings.h"
#include "src/session/event_log.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temporary_folder.h"

inline std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A name in UTF-8, as the module's names are, whatever the system's own.
inline std::filesystem::path utf8Path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

class EventLog : public ::testing::Test {
protected:
    void SetUp() override {
        savedRegional = platform::config::RegionalSettings::current();
        platform::config::RegionalSettings::setCurrent({});  // "/" and ":" in dates and times
        logDir = exeDir / "LogPDV";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(exeDir, std::filesystem::perms::owner_all, ec);
        std::filesystem::permissions(logDir, std::filesystem::perms::owner_all, ec);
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
        session::EventLog({exeDir, {}}, clock({when})).save(msg, nome);
    }

    testsupport::TempDir folder_{"r213_event_log_"};
    std::filesystem::path exeDir = folder_.path();
    std::filesystem::path logDir;
    platform::config::RegionalSettings savedRegional;
    // The log is in Latin-1 unless a test picks another character set.
    testsupport::ScopedCharacterSet plain{"C"};
};

inline const std::tm oct9 = at(2024, 10, 9, 14, 5, 7);
