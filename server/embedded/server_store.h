#pragma once
// The server's own tables in the database file (role and users, hashed
// passwords). They are outside the catalogue, so no statement can reach them.

#include <optional>
#include <string>
#include <vector>

#include "server/embedded/database.h"

struct sqlite3;

namespace server::embedded {

struct StoredUser {
    std::string name;  // upper-case
    std::vector<int> companies;
    bool roleByDefault = false;
};

void createServerTables(sqlite3* db, const std::string& rolePassword, const std::vector<DatabaseUser>& users);
// The user when name and password match; nothing otherwise.
std::optional<StoredUser> checkLogin(sqlite3* db, const std::string& name, const std::string& password);
bool checkRolePassword(sqlite3* db, const std::string& password);
// Whether the file's header says WAL journal mode.
bool walMode(const std::string& path);
// The clock offset set by setServerClockOffset, in days (0 when none).
double serverClockOffset(sqlite3* db);

}  // namespace server::embedded
