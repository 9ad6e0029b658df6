#pragma once
// A statement on a connection: its text as a list of lines, the ":name"
// parameters found in it, and a forward-only result read row by row.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

namespace platform::data {

// The ":name" parameters of a statement, in order of first appearance, each
// once. Strings, quoted identifiers and comments are skipped; "::" and ":="
// are not parameters. Names compare without regard to case.
std::vector<std::string> scanParamNames(std::string_view sql);

enum class ParamType { Unknown, String, Integer, LargeInt, Float, Date, DateTime, Boolean };

class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    ParamType dataType() const { return type_; }
    const Variant& value() const { return value_; }  // Null until bound
    bool isNull() const { return value_.isNullOrEmpty(); }

    void setAsFloat(double v);
    void setAsInteger(int32_t v);
    void setAsLargeInt(int64_t v);
    void setAsString(std::string v);
    void setAsDate(DateTime v);  // the time of day is dropped
    void setAsDateTime(DateTime v);
    void setAsBoolean(bool v);
    void setValue(const Variant& v);  // type follows the value
    void clear();                     // back to Null, type kept

    double asFloat() const { return value_.isNullOrEmpty() ? 0.0 : value_.toDouble(); }
    std::string asString() const { return value_.toString(); }

private:
    std::string name_;
    ParamType type_ = ParamType::Unknown;
    Variant value_ = Variant::null();
};

class Params {
public:
    int count() const { return static_cast<int>(items_.size()); }
    Param& operator[](int index) { return items_.at(index); }
    const Param& operator[](int index) const { return items_.at(index); }
    Param* find(std::string_view name);
    // DataSetError "Parameter 'X' not found" when absent.
    Param& byName(std::string_view name);
    ParamValues values() const;

    // Rebuilds the list from a statement's names, keeping the values of names that remain.
    void rebuild(const std::vector<std::string>& names);

private:
    std::vector<Param> items_;
};

class Query : public DataSet {
public:
    Query() = default;
    explicit Query(Connection* connection) { setConnection(connection); }
    ~Query() override;

    Connection* connection() const { return connection_; }
    void setConnection(Connection* connection);  // closes the query

    // Statement text. Changing it closes the query and rescans the parameters.
    const std::vector<std::string>& sqlLines() const { return lines_; }
    void setSqlLines(std::vector<std::string> lines);
    std::string sql() const;             // lines joined by '\n'
    void setSql(std::string_view text);  // split at line breaks
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const std::string& line(int index) const { return lines_.at(index); }
    void addLine(std::string line);
    void insertLine(int index, std::string line);  // index == lineCount() appends
    void deleteLine(int index);
    void clearSql();

    Params& params() { return params_; }
    const Params& params() const { return params_; }
    Param& paramByName(std::string_view name) { return params_.byName(name); }

    // Runs a statement or block that returns no rows (closes the query first).
    void execSQL();

    // Runs the statement and stands on its first row. DatabaseError carries
    // the server's message; the query then stays closed.
    void open() override;
    void close() override;

    bool eof() const override { return eof_; }
    bool bof() const override { return recNo_ <= 1; }
    bool isEmpty() const override { return !active() || (recNo_ == 0); }
    // Goes back to the first row, running the statement again when needed.
    void first() override;
    void next() override;
    int recNo() const override { return recNo_; }

    // Takes up to `count` rows (all when count < 0) from the current row on,
    // in field representation, and moves past them. Returns how many.
    int fetchRows(int count, std::vector<std::vector<Variant>>& out);
    // Moves past up to `count` rows without keeping them; returns how many.
    int skipRows(int count);

private:
    bool readRow();

    Connection* connection_ = nullptr;
    std::vector<std::string> lines_;
    Params params_;
    std::unique_ptr<DriverCursor> cursor_;
    std::vector<Variant> row_;
    bool eof_ = true;
    int recNo_ = 0;
};

}  // namespace platform::data
