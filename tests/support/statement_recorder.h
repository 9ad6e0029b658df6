#pragma once
// Records every statement the code under test sends to the server, exactly
// as sent and in order, with its parameters; the statements still reach the
// driver that was registered as "Ora" before, which answers them.

#include <memory>
#include <string>
#include <vector>

#include "platform/data/driver.h"

namespace testsupport {

struct SentStatement {
    std::string sql;
    platform::data::ParamValues params;
};

class StatementRecorder {
public:
    // Sessions opened from now on are recorded; the previous driver comes
    // back when the recorder goes.
    StatementRecorder();
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    const std::vector<SentStatement>& sent() const { return *sent_; }
    void clear() { sent_->clear(); }

private:
    std::shared_ptr<platform::data::Driver> inner_;
    std::shared_ptr<std::vector<SentStatement>> sent_ = std::make_shared<std::vector<SentStatement>>();
};

}  // namespace testsupport
