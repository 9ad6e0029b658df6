#pragma once
// The seam between the data layer and a database server. A driver opens
// sessions; a session runs statement texts unchanged, with named parameters.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "variant.h"

namespace platform::data {

// What the server says a result column is, before the connection's mapping
// rules turn it into a field type.
enum class SourceType {
    Decimal,   // NUMBER(precision, scale); precision 0 means "not declared"
    Text,      // VARCHAR2(size); size 0 when unknown
    DateTime,  // DATE
    Unknown,   // an expression the server could not type
};

struct ColumnDesc {
    std::string name;  // as the server names it (unquoted names upper-case)
    SourceType source = SourceType::Unknown;
    int precision = 0;
    int scale = 0;
    int size = 0;
};

// The lines of a text ended by LF or CR LF; an empty text has none.
std::vector<std::string_view> splitLines(std::string_view text);

// Names (fields, parameters) compare without regard to ASCII letter case.
bool sameName(std::string_view a, std::string_view b);

// Calls found(offset, length) for every ":name" of a statement, "name"
// included, in order. Strings, quoted identifiers and comments are skipped;
// "::" and ":=" are not parameters.
void forEachParamMarker(std::string_view sql, const std::function<void(size_t at, size_t length)>& found);

// A statement with its ":name" parameters turned into "?" markers, and the
// name behind each marker in order (a repeated name once for every use).
struct PositionalStatement {
    std::string sql;
    std::vector<std::string> names;
};
PositionalStatement toPositionalMarkers(std::string_view sql);

// Parameter values by name. Names compare without regard to letter case.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using ParamValues = std::map<std::string, Variant, NameLess>;

// A forward-only result.
class DriverCursor {
public:
    virtual ~DriverCursor() = default;
    virtual const std::vector<ColumnDesc>& columns() const = 0;
    // Fills row with one value per column; false at the end.
    virtual bool next(std::vector<Variant>& row) = 0;
};

// Raised for everything a server refuses; what() is the server's message.
// Drivers that get a separate code from the server also give it here: the
// five-character state (SQLSTATE) and the server's own error number.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, std::string sqlState = {}, int nativeCode = 0)
        : std::runtime_error(message), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}
    const std::string& sqlState() const { return sqlState_; }
    int nativeCode() const { return nativeCode_; }

private:
    std::string sqlState_;
    int nativeCode_ = 0;
};

class DriverSession {
public:
    virtual ~DriverSession() = default;
    // Runs a statement or an anonymous block that returns no rows.
    virtual void execute(std::string_view sql, const ParamValues& params) = 0;
    // Runs a query; the cursor stays valid while the session lives.
    virtual std::unique_ptr<DriverCursor> open(std::string_view sql, const ParamValues& params) = 0;
};

// Connection parameters by name ("DATABASE", "USER_NAME", "PASSWORD", ...).
using ConnectionParams = std::map<std::string, std::string, NameLess>;

class Driver {
public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<DriverSession> connect(const ConnectionParams& params) = 0;
};

// Drivers are found by the connection's driver id ("Ora").
void registerDriver(const std::string& id, std::shared_ptr<Driver> driver);
std::shared_ptr<Driver> findDriver(const std::string& id);  // throws DatabaseError when unknown

}  // namespace platform::data
