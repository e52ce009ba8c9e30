/*
 * Runs SQL over a libpq connection and turns libpq's error messages into single lines. When a
 * result carries no message, the connection's message is used instead.
 */
#include "collect/pg_result.h"

#include <algorithm>

namespace vantrel {
namespace {

// Trailing newlines and spaces are dropped first, so a final "\n" vanishes instead of becoming a
// trailing space. Inner newlines then become spaces, and a null text gives an empty line.
std::string OneLine(const char* text) {
    std::string line = text != nullptr ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
        line.pop_back();
    }
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

}  // namespace

std::string ConnectionError(PGconn* connection) {
    return OneLine(PQerrorMessage(connection));
}

bool ExecuteSql(PGconn* connection, const char* sql, ExecStatusType expected, std::string& error,
                std::string& sqlState) {
    const PgResult result(PQexec(connection, sql));
    if (result && PQresultStatus(result.get()) == expected) {
        return true;
    }
    // A null result means PQexec failed outright, so there is no SQLSTATE and the connection's
    // message is used.
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    sqlState = state != nullptr ? state : "";
    error = result ? OneLine(PQresultErrorMessage(result.get())) : ConnectionError(connection);
    if (error.empty()) {
        error = ConnectionError(connection);
    }
    return false;
}

}  // namespace vantrel
