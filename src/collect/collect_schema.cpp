/*
 * Holds the SQL for the collector's five shared tables and its per-session staging tables, and
 * runs each script with ExecuteSql. CreateSchema runs in one transaction under a
 * transaction-scoped advisory lock, so collectors starting together create tables one after
 * another. The staging tables are temporary and copy the shared tables' columns with LIKE, so
 * CreateSchema must succeed on a connection before CreateStagingTables can.
 */
#include "collect/collect_schema.h"

#include "collect/pg_result.h"

namespace vantrel {
namespace {

// Collectors that start together take this lock in turn, since CREATE TABLE IF NOT EXISTS
// alone can fail on a concurrent creation of the same table.
constexpr const char* kSchemaSql = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(7368201);
CREATE TABLE IF NOT EXISTS recorders (
    recorder_id text PRIMARY KEY,
    first_seen timestamptz NOT NULL,
    last_seen timestamptz NOT NULL);
CREATE TABLE IF NOT EXISTS channels (
    recorder_id text NOT NULL,
    idx int NOT NULL,
    id text NOT NULL,
    name text NOT NULL,
    unit text NOT NULL,
    PRIMARY KEY (recorder_id, idx));
CREATE TABLE IF NOT EXISTS samples (
    recorder_id text NOT NULL,
    seq bigint NOT NULL,
    ts timestamptz NOT NULL,
    "values" double precision[] NOT NULL,
    PRIMARY KEY (recorder_id, seq));
CREATE TABLE IF NOT EXISTS events (
    recorder_id text NOT NULL,
    seq bigint NOT NULL,
    ts timestamptz NOT NULL,
    channel text NOT NULL,
    type text NOT NULL,
    message text NOT NULL,
    colour text NOT NULL,
    PRIMARY KEY (recorder_id, seq));
CREATE TABLE IF NOT EXISTS report_rows (
    recorder_id text NOT NULL,
    seq bigint NOT NULL,
    ts timestamptz NOT NULL,
    report text NOT NULL,
    data jsonb NOT NULL,
    PRIMARY KEY (recorder_id, seq));
COMMIT;
)sql";

// Temporary tables live only in this session, so this runs again on each new connection; ON COMMIT
// DELETE ROWS leaves them empty for the next batch.
constexpr const char* kStagingSql = R"sql(
CREATE TEMP TABLE staged_channels (LIKE channels) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE staged_samples (LIKE samples) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE staged_events (LIKE events) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE staged_report_rows (LIKE report_rows) ON COMMIT DELETE ROWS;
)sql";

}  // namespace

bool CreateSchema(PGconn* connection, std::string& error) {
    std::string sqlState;
    if (ExecuteSql(connection, kSchemaSql, PGRES_COMMAND_OK, error, sqlState)) {
        return true;
    }
    // A failed statement leaves the transaction aborted; the rollback returns the connection to
    // idle, and its own error is dropped so error keeps the first failure.
    std::string ignored;
    ExecuteSql(connection, "ROLLBACK", PGRES_COMMAND_OK, ignored, ignored);
    return false;
}

bool CreateStagingTables(PGconn* connection, std::string& error) {
    std::string sqlState;
    return ExecuteSql(connection, kStagingSql, PGRES_COMMAND_OK, error, sqlState);
}

}  // namespace vantrel
