#pragma once
// The session's server objects as SQLite functions on its connection: the
// NLS settings, the company, the user's rights, the conversions the
// translator calls (ora_*).

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server::embedded {

struct SessionState {
    std::string user;            // upper-case, as USER returns it
    std::vector<int> companies;  // empty: every company
    bool roleEnabled = false;
    std::optional<double> company;  // PKG_TRIVA.SET_EMPRESA
    // Oracle's defaults until TRIVA.SET_NLS_PARAMETERS runs.
    std::string dateFormat = "DD-MON-RR";
    char decimalChar = '.';
    char groupChar = ',';
    // The server's clock offset from the machine's, in days (a server
    // parameter, read when the session opens).
    double clockOffsetDays = 0;
};

void registerFunctions(sqlite3* db, SessionState* state);

// The traceability code of a day's slaughter: inspection number (at least 4
// digits), company (at least 2 digits), day of the year (3 digits), two-digit
// year, e.g. "1234-05-065-24" for SIF 1234, company 5, 5 March 2024. The
// numbers go through TO_CHAR with the masks below, the same masks as the
// Oracle package's function, so both servers print the same code; the masks
// hold every digit the columns allow (sif NUMBER(6), codigo_empresa NUMBER(4)).
inline constexpr const char* kInspectionNumberMask = "FM990000";
inline constexpr const char* kCompanyMask = "FM9900";
std::string traceabilityCode(long long company, long long sif, double date);

// Local date and time now, to the second, as days since 1899-12-30.
double localNow();

}  // namespace server::embedded
