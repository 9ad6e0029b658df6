#pragma once
// A database connection: a driver id, an ordered NAME=VALUE parameter list,
// before/after-connect handlers, and the data-type mapping rules that every
// dataset on it applies. Statements on a closed connection open it first.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/driver.h"
#include "platform/data/field.h"

namespace platform::data {

// An ordered list of NAME=VALUE parameters; names compare without regard to case.
class ParamList {
public:
    using Item = std::pair<std::string, std::string>;

    bool contains(std::string_view name) const;
    std::string value(std::string_view name) const;           // "" when absent
    void setValue(std::string_view name, std::string value);  // replaces, or appends when absent
    void remove(std::string_view name);
    void clear() { items_.clear(); }
    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::vector<Item>& items() const { return items_; }

    // NAME=VALUE lines; setText replaces the whole list (blank lines skipped,
    // a line without '=' becomes a name with an empty value).
    std::string text() const;
    void setText(std::string_view text);

    ConnectionParams toDriverParams() const;

private:
    std::vector<Item> items_;
};

class Query;

class Connection {
public:
    using Handler = std::function<void(Connection&)>;

    explicit Connection(std::string driverId = "Ora");
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();  // closes; queries still attached lose their connection

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& driverId() const { return driverId_; }
    void setDriverId(std::string id) { driverId_ = std::move(id); }

    ParamList& params() { return params_; }
    const ParamList& params() const { return params_; }

    void setBeforeConnect(Handler handler) { beforeConnect_ = std::move(handler); }
    void setAfterConnect(Handler handler) { afterConnect_ = std::move(handler); }

    // Runs the before-connect handler, connects through the driver, then runs
    // the after-connect handler. When the after-connect handler throws, the
    // connection stays open and the error propagates. Opening an open
    // connection does nothing.
    void open();
    // Closes every query on this connection, then the session.
    void close();
    bool connected() const { return session_ != nullptr; }

    // Mapping rules for result columns; starts with moduleTypeRules().
    const std::vector<TypeMapRule>& typeRules() const { return rules_; }
    void setTypeRules(std::vector<TypeMapRule> rules) { rules_ = std::move(rules); }
    FieldDef describe(const ColumnDesc& column) const { return describeColumn(column, rules_); }

    // Statement entry points used by queries; both open on demand.
    void execute(std::string_view sql, const ParamValues& params);
    std::unique_ptr<DriverCursor> openCursor(std::string_view sql, const ParamValues& params);

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);
    DriverSession& session();

    std::string name_;
    std::string driverId_;
    ParamList params_;
    Handler beforeConnect_;
    Handler afterConnect_;
    std::vector<TypeMapRule> rules_;
    std::unique_ptr<DriverSession> session_;
    std::vector<Query*> queries_;
};

}  // namespace platform::data
