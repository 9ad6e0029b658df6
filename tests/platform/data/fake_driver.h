/*
 * A test calls install(), scripts the Server it gets back, and registers a Driver that works on
 * that same object. connect() makes a Session, its open() makes a Cursor, and all three hold
 * references to the one Server, through which canned data goes in and the log and counters come
 * out. Scripts are looked up when a statement runs, so they can be changed after the connection is
 * made. Calls are logged before their outcome is decided, so refused ones show up too.
 */
#pragma once
// A scripted in-memory server for the data layer's own tests: statements map
// to canned results or errors, and everything the layer sends is recorded.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/data/driver.h"

namespace fake {

using platform::data::ColumnDesc;
using platform::data::ParamValues;
using platform::data::Variant;

struct Result {
    std::vector<ColumnDesc> columns;
    std::vector<std::vector<Variant>> rows;
};

struct Server {
    // Keys are compared exactly, blanks and line breaks included, so a test must script the text
    // just as the layer sends it.
    std::map<std::string, Result> results;      // by statement text
    // The key "connect" makes the connection itself fail instead of a statement.
    std::map<std::string, std::string> errors;  // statement text -> server message
    std::vector<std::string> log;               // "connect", "exec <sql>", "open <sql>"
    // Connecting adds to log but not here, so the indexes differ: after one connect and one open,
    // params[0] belongs to log[1].
    std::vector<ParamValues> params;            // one entry per exec/open
    platform::data::ConnectionParams lastConnect;
    int rowsPulled = 0;  // rows handed out by cursors
    // Raised and lowered by Session's constructor and destructor, so it returns to zero once the
    // sessions are destroyed.
    int liveSessions = 0;
};

class Cursor : public platform::data::DriverCursor {
public:
    Cursor(Server& s, const Result& r) : server_(s), result_(r) {}
    const std::vector<ColumnDesc>& columns() const override { return result_.columns; }
    bool next(std::vector<Variant>& row) override {
        // At the end row is left untouched and rowsPulled does not move, so the counter shows rows
        // really handed out.
        if (pos_ >= result_.rows.size()) return false;
        row = result_.rows[pos_++];
        ++server_.rowsPulled;
        return true;
    }

private:
    Server& server_;
    // A copy, so changing the script later does not disturb a cursor that is already open.
    Result result_;
    size_t pos_ = 0;
};

class Session : public platform::data::DriverSession {
public:
    explicit Session(Server& s) : server_(s) { ++server_.liveSessions; }
    ~Session() override { --server_.liveSessions; }
    // A statement with no script succeeds here, whereas open() refuses it because it has no
    // columns to return.
    void execute(std::string_view sql, const ParamValues& p) override { record("exec", sql, p); }
    std::unique_ptr<platform::data::DriverCursor> open(std::string_view sql, const ParamValues& p) override {
        // Comes before the lookup, so a scripted error wins over a scripted result for the same
        // text.
        record("open", sql, p);
        auto it = server_.results.find(std::string(sql));
        if (it == server_.results.end()) throw platform::data::DatabaseError("ORA-00900: invalid SQL statement");
        return std::make_unique<Cursor>(server_, it->second);
    }

private:
    void record(const char* what, std::string_view sql, const ParamValues& p) {
        server_.log.push_back(std::string(what) + " " + std::string(sql));
        server_.params.push_back(p);
        auto e = server_.errors.find(std::string(sql));
        if (e != server_.errors.end()) throw platform::data::DatabaseError(e->second);
    }
    Server& server_;
};

class Driver : public platform::data::Driver {
public:
    explicit Driver(Server& s) : server_(s) {}
    std::unique_ptr<platform::data::DriverSession> connect(const platform::data::ConnectionParams& p) override {
        server_.log.push_back("connect");
        // Stored before a scripted failure is thrown, so the parameters of a refused attempt can
        // be checked as well.
        server_.lastConnect = p;
        auto e = server_.errors.find("connect");
        if (e != server_.errors.end()) throw platform::data::DatabaseError(e->second);
        return std::make_unique<Session>(server_);
    }

private:
    Server& server_;
};

// Registers a fresh server under `id` and returns it.
inline std::shared_ptr<Server> install(const std::string& id = "Fake") {
    auto server = std::make_shared<Server>();
    // The driver keeps the server alive as long as it stays registered.
    struct Owning : Driver {
        // The base is initialised first and takes its reference while s still owns the server.
        // Moving s into keep afterwards transfers ownership without moving the Server, so the
        // reference stays good.
        Owning(std::shared_ptr<Server> s) : Driver(*s), keep(std::move(s)) {}
        std::shared_ptr<Server> keep;
    };
    platform::data::registerDriver(id, std::make_shared<Owning>(server));
    return server;
}

inline ColumnDesc num(const std::string& name, int precision, int scale) {
    return {name, platform::data::SourceType::Decimal, precision, scale, 0};
}
inline ColumnDesc text(const std::string& name, int size) { return {name, platform::data::SourceType::Text, 0, 0, size}; }
inline ColumnDesc date(const std::string& name) { return {name, platform::data::SourceType::DateTime, 0, 0, 0}; }

}  // namespace fake
