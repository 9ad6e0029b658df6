/*
 * Puts a recording driver in front of the one registered as "Ora". Its connect() wraps the real
 * session, and the wrapper notes each statement before handing it on. Recorder, driver and
 * sessions share one list through shared_ptr, so a session that outlives the recorder can still
 * write to it.
 */
#include "tests/support/statement_recorder.h"

namespace testsupport {

namespace {

using platform::data::ConnectionParams;
using platform::data::DriverCursor;
using platform::data::DriverSession;
using platform::data::ParamValues;

class RecordingSession : public DriverSession {
public:
    RecordingSession(std::unique_ptr<DriverSession> inner, std::shared_ptr<std::vector<SentStatement>> sent)
        : inner_(std::move(inner)), sent_(std::move(sent)) {}
    void execute(std::string_view sql, const ParamValues& params) override {
        // Noted before it runs, so a statement that the server refuses is in the list too.
        sent_->push_back({std::string(sql), params});
        inner_->execute(sql, params);
    }
    std::unique_ptr<DriverCursor> open(std::string_view sql, const ParamValues& params) override {
        sent_->push_back({std::string(sql), params});
        return inner_->open(sql, params);
    }

private:
    std::unique_ptr<DriverSession> inner_;
    std::shared_ptr<std::vector<SentStatement>> sent_;
};

class RecordingDriver : public platform::data::Driver {
public:
    RecordingDriver(std::shared_ptr<platform::data::Driver> inner, std::shared_ptr<std::vector<SentStatement>> sent)
        : inner_(std::move(inner)), sent_(std::move(sent)) {}
    std::unique_ptr<DriverSession> connect(const ConnectionParams& params) override {
        return std::make_unique<RecordingSession>(inner_->connect(params), sent_);
    }

private:
    std::shared_ptr<platform::data::Driver> inner_;
    std::shared_ptr<std::vector<SentStatement>> sent_;
};

}  // namespace

StatementRecorder::StatementRecorder() : inner_(platform::data::findDriver("Ora")) {
    // inner_ must already hold the old driver here, or there would be nothing to forward to or put
    // back. Nested recorders must end in reverse order.
    platform::data::registerDriver("Ora", std::make_shared<RecordingDriver>(inner_, sent_));
}

StatementRecorder::~StatementRecorder() { platform::data::registerDriver("Ora", inner_); }

}  // namespace testsupport
