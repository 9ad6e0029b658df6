#pragma once
// Creating an embedded database file and writing plant rows into it in the
// server's own storage representation. Used by the demo generator and by
// test fixtures; the report module reaches the server only through the
// "Ora" driver (driver.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/variant.h"

namespace server::embedded {

struct DatabaseUser {
    std::string name;
    std::string password;
    std::vector<int> companies;  // empty: every company
    // TRIVA_USER is one of the user's default roles: enabled at log-on,
    // without the set-role command (the point-of-sale account's way).
    bool roleByDefault = false;
};

struct ServerSetup {
    std::string rolePassword;  // the TRIVA_USER role's password: a setting, never built in
    std::vector<DatabaseUser> users;
};

// Creates the file with the plant schema, the role and the users (passwords
// stored as salted hashes). Refuses a path that already exists.
// Throws platform::data::DatabaseError.
void createDatabase(const std::string& path, const ServerSetup& setup);

// Whether the file is a database this server made (a plant database), read
// without changing it or creating anything beside it.
bool isPlantDatabase(const std::string& path);

// Sets the server's clock offset from the machine's clock, in days (what
// SYSDATE adds to the local time), for sessions opened afterwards. Lets a
// test or a training database run with a server clock that differs.
void setServerClockOffset(const std::string& path, double days);

// Bulk writing of plant rows. Dates are Variant::date values; every value is
// held to its column's rules (column_rules.h) and refused as the server would.
// Everything written between construction and commit() is one transaction;
// destroying the writer without commit() discards it.
class DatabaseWriter {
public:
    explicit DatabaseWriter(const std::string& path);  // the file must exist
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    class Inserter {
    public:
        ~Inserter();
        Inserter(Inserter&&) noexcept;
        Inserter& operator=(Inserter&&) noexcept;
        // One value per prepared column, in the same order.
        void row(const std::vector<platform::data::Variant>& values);

    private:
        friend class DatabaseWriter;
        struct Impl;
        explicit Inserter(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> impl_;
    };

    // table as the statements name it ("triva_ven.pedido"); columns by name.
    Inserter prepare(std::string_view table, std::vector<std::string> columns);
    // Commits, then refreshes the planner's statistics.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::embedded
