#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace vantrel {

struct PgResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

struct PgConnFree {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using PgConn = std::unique_ptr<PGconn, PgConnFree>;

// Runs statements without parameters; true when the last one ends with the expected status.
// On failure, error holds the server's message and sqlState its SQLSTATE (empty when the
// connection itself failed).
bool ExecuteSql(PGconn* connection, const char* sql, ExecStatusType expected, std::string& error,
                std::string& sqlState);

// The server's message of a connection, on one line.
std::string ConnectionError(PGconn* connection);

}  // namespace vantrel
