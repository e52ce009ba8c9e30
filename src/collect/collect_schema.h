#pragma once

#include <libpq-fe.h>

#include <string>

namespace vantrel {

// Creates the collector's tables when they are missing; several collectors may start at once.
bool CreateSchema(PGconn* connection, std::string& error);

// The session's staging tables that COPY fills before rows move into the shared tables.
bool CreateStagingTables(PGconn* connection, std::string& error);

}  // namespace vantrel
