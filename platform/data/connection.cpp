/*
 * Keeps named parameters and a session that is opened on demand: a statement goes through
 * session(), which calls open(), and open() passes the parameters to the driver registered under
 * the driver id. Attached queries are held as plain pointers, so close() and the destructor have
 * to deal with them before the session or the connection goes away.
 */
#include "platform/data/connection.h"

#include <algorithm>
#include <cctype>

#include "platform/data/query.h"

namespace platform::data {

bool ParamList::contains(std::string_view name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Item& i) { return sameName(i.first, name); });
}

std::string ParamList::value(std::string_view name) const {
    for (const Item& i : items_)
        if (sameName(i.first, name)) return i.second;
    return {};
}

void ParamList::setValue(std::string_view name, std::string value) {
    for (Item& i : items_)
        if (sameName(i.first, name)) {
            // Only the first match is replaced and it keeps its place in the list.
            i.second = std::move(value);
            return;
        }
    items_.emplace_back(std::string(name), std::move(value));
}

void ParamList::remove(std::string_view name) {
    std::erase_if(items_, [&](const Item& i) { return sameName(i.first, name); });
}

std::string ParamList::text() const {
    std::string out;
    for (const Item& i : items_) out += i.first + "=" + i.second + "\n";
    return out;
}

void ParamList::setText(std::string_view text) {
    items_.clear();
    for (std::string_view line : splitLines(text)) {
        if (line.empty()) continue;
        // The first '=' divides the line, so "A=b=c" gives the name "A" and the value "b=c".
        // Spaces are kept.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) items_.emplace_back(std::string(line), std::string());
        else items_.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
}

ConnectionParams ParamList::toDriverParams() const {
    ConnectionParams out;
    // A name that occurs twice ends up with its last value, as the map ignores case.
    for (const Item& i : items_) out[i.first] = i.second;
    return out;
}

Connection::Connection(std::string driverId) : driverId_(std::move(driverId)), rules_(moduleTypeRules()) {}

Connection::~Connection() {
    close();
    // A copy is walked, so a query that calls detach meanwhile cannot upset the loop.
    const auto attached = queries_;
    for (Query* q : attached) q->setConnection(nullptr);
}

void Connection::open() {
    if (session_) return;
    if (beforeConnect_) beforeConnect_(*this);
    // The parameters are read after the before-connect handler, so its changes count. The session
    // is stored before the after-connect handler runs, so statements from there find it open
    // instead of entering open() again.
    session_ = findDriver(driverId_)->connect(params_.toDriverParams());
    // The set-up runs on the open session; if it fails the session stays open.
    if (afterConnect_) afterConnect_(*this);
}

void Connection::close() {
    if (!session_) return;
    // Cursors die with the session, so the queries go first.
    const auto attached = queries_;
    for (Query* q : attached) q->close();
    session_.reset();
}

DriverSession& Connection::session() {
    open();
    return *session_;
}

void Connection::execute(std::string_view sql, const ParamValues& params) { session().execute(sql, params); }

std::unique_ptr<DriverCursor> Connection::openCursor(std::string_view sql, const ParamValues& params) {
    return session().open(sql, params);
}

void Connection::attach(Query* query) { queries_.push_back(query); }
void Connection::detach(Query* query) { std::erase(queries_, query); }

}  // namespace platform::data
