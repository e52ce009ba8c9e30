/*
 * Writes batches of parsed payloads to PostgreSQL through libpq. Write connects when needed,
 * renders items into four COPY buffers, opens a transaction, copies each non-empty buffer into its
 * staging table, then sends the matching move statements and COMMIT as one string. Failures are
 * sorted by SQLSTATE: data and constraint errors roll back and give Rejected with the connection
 * kept, anything else drops the connection and gives Unavailable. A per-recorder cache of
 * committed channel lists keeps unchanged lists out of each batch.
 */
#include "collect/database_writer.h"

#include "collect/collect_schema.h"

namespace vantrel {
namespace {

// A database that does not answer a connection attempt in this time counts as unavailable.
constexpr const char* kConnectTimeoutSeconds = "10";

// Moves one staging table's rows and updates the recorders' first and last times.
#define VANTREL_MOVE_STAGED(table)                                                  \
    "INSERT INTO " table " SELECT * FROM staged_" table                             \
    " ON CONFLICT DO NOTHING;"                                                      \
    "INSERT INTO recorders SELECT recorder_id, min(ts), max(ts) FROM staged_" table \
    " GROUP BY recorder_id ON CONFLICT (recorder_id) DO UPDATE SET"                 \
    " first_seen = least(recorders.first_seen, excluded.first_seen),"               \
    " last_seen = greatest(recorders.last_seen, excluded.last_seen)"                \
    " WHERE excluded.first_seen < recorders.first_seen"                             \
    " OR excluded.last_seen > recorders.last_seen;"

constexpr const char* kCopySamples = "COPY staged_samples FROM STDIN";
// ON CONFLICT DO NOTHING drops items delivered twice, and the recorders row changes only when the
// batch widens that recorder's known time span.
constexpr const char* kMoveSamples = VANTREL_MOVE_STAGED("samples");
constexpr const char* kCopyEvents = "COPY staged_events FROM STDIN";
constexpr const char* kMoveEvents = VANTREL_MOVE_STAGED("events");
constexpr const char* kCopyReports = "COPY staged_report_rows FROM STDIN";
constexpr const char* kMoveReports = VANTREL_MOVE_STAGED("report_rows");
#undef VANTREL_MOVE_STAGED

// A recorder's channel list replaces the stored one: renamed channels are updated, and
// channels past the end of a shorter list are removed.
constexpr const char* kCopyChannels = "COPY staged_channels FROM STDIN";
// A recorder stored with four channels that now sends two keeps idx 0 and 1, updated only if id,
// name or unit differ, and loses idx 2 and 3 because count(*) is 2.
constexpr const char* kMoveChannels =
    "INSERT INTO channels SELECT * FROM staged_channels ON CONFLICT (recorder_id, idx)"
    " DO UPDATE SET id = excluded.id, name = excluded.name, unit = excluded.unit"
    " WHERE (channels.id, channels.name, channels.unit)"
    " IS DISTINCT FROM (excluded.id, excluded.name, excluded.unit);"
    "DELETE FROM channels c USING (SELECT recorder_id, count(*) AS n FROM staged_channels"
    " GROUP BY recorder_id) s WHERE c.recorder_id = s.recorder_id AND c.idx >= s.n;";

// Data exceptions (class 22) and constraint violations (class 23) come from the messages'
// content; any other failure may pass, so the batch is kept and tried again.
bool IsDataError(const std::string& sqlState) {
    return sqlState.starts_with("22") || sqlState.starts_with("23");
}

}  // namespace

std::string_view to_string(WriteResult result) {
    switch (result) {
        case WriteResult::Committed:
            return "committed";
        case WriteResult::Rejected:
            return "rejected";
        case WriteResult::Unavailable:
            return "unavailable";
    }
    return "?";
}

CDatabaseWriter::CDatabaseWriter(std::string conninfo) : conninfo_(std::move(conninfo)) {}

bool CDatabaseWriter::Connect() {
    if (connection_ && PQstatus(connection_.get()) == CONNECTION_OK) {
        return true;
    }
    // Later keywords win, so a connect_timeout in the caller's string overrides the default.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {kConnectTimeoutSeconds, "vantrel-collect", conninfo_.c_str(),
                                  nullptr};
    // With expand_dbname set to 1, a dbname value holding a connection string is expanded in
    // place, so conninfo_ may carry any libpq settings.
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        lastError_ = ConnectionError(connection_.get());
        connection_.reset();
        return false;
    }
    // The schema's "already exists" notices are not news.
    PQsetNoticeProcessor(
        connection_.get(), [](void*, const char*) {}, nullptr);
    if (!CreateSchema(connection_.get(), lastError_) ||
        !CreateStagingTables(connection_.get(), lastError_)) {
        connection_.reset();
        return false;
    }
    // A new session may reach a database whose channel lists changed meanwhile, so the cache is
    // dropped and each recorder's list is written once again.
    storedChannels_.clear();
    return true;
}

void CDatabaseWriter::Stage(const Payload& payload) {
    // COPY fills columns by position, so the field order must match the table definitions in the
    // schema: recorder_id, seq, ts, then the rest.
    for (const SampleItem& sample : payload.samples) {
        samples_.Text(payload.recorder);
        samples_.Integer(sample.seq);
        samples_.Text(sample.ts);
        samples_.Numbers(sample.values);
        samples_.EndRow();
    }
    for (const EventItem& event : payload.events) {
        events_.Text(payload.recorder);
        events_.Integer(event.seq);
        events_.Text(event.ts);
        for (const std::string* field :
             {&event.channel, &event.type, &event.message, &event.colour}) {
            events_.Text(*field);
        }
        events_.EndRow();
    }
    for (const ReportItem& report : payload.reports) {
        reports_.Text(payload.recorder);
        reports_.Integer(report.seq);
        reports_.Text(report.ts);
        reports_.Text(report.report);
        reports_.Text(report.data);
        reports_.EndRow();
    }
}

void CDatabaseWriter::StageChannels(const std::string& recorder,
                                    const std::vector<ChannelInfo>& channels) {
    for (size_t i = 0; i < channels.size(); ++i) {
        channels_.Text(recorder);
        channels_.Integer(static_cast<int64_t>(i));
        channels_.Text(channels[i].id);
        channels_.Text(channels[i].name);
        channels_.Text(channels[i].unit);
        channels_.EndRow();
    }
}

bool CDatabaseWriter::Copy(const char* statement, const std::string& rows, std::string& sqlState) {
    if (!ExecuteSql(connection_.get(), statement, PGRES_COPY_IN, lastError_, sqlState)) {
        return false;
    }
    if (PQputCopyData(connection_.get(), rows.data(), static_cast<int>(rows.size())) != 1 ||
        PQputCopyEnd(connection_.get(), nullptr) != 1) {
        // A failure while sending data is a connection fault, so sqlState is cleared and Fail
        // reports Unavailable.
        lastError_ = ConnectionError(connection_.get());
        sqlState.clear();
        return false;
    }
    const PgResult result(PQgetResult(connection_.get()));
    // Drain the results so that the connection is ready for the next statement.
    while (PGresult* extra = PQgetResult(connection_.get())) {
        PQclear(extra);
    }
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        // A missing result also ends here with an empty SQLSTATE, which Fail takes as Unavailable.
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        sqlState = state != nullptr ? state : "";
        lastError_ = ConnectionError(connection_.get());
        return false;
    }
    return true;
}

WriteResult CDatabaseWriter::Fail(const std::string& sqlState) {
    // Rejected needs a live connection, a class 22 or 23 SQLSTATE and a successful ROLLBACK, since
    // the aborted transaction must be closed before the connection can be reused.
    if (PQstatus(connection_.get()) == CONNECTION_OK && IsDataError(sqlState)) {
        std::string ignored;
        if (ExecuteSql(connection_.get(), "ROLLBACK", PGRES_COMMAND_OK, ignored, ignored)) {
            return WriteResult::Rejected;
        }
    }
    // A fresh connection starts from a known state whatever went wrong on this one.
    connection_.reset();
    return WriteResult::Unavailable;
}

WriteResult CDatabaseWriter::Write(std::span<const Payload> batch) {
    if (!Connect()) {
        return WriteResult::Unavailable;
    }
    samples_.Clear();
    events_.Clear();
    reports_.Clear();
    channels_.Clear();
    // Samples repeat their recorder's channel list; the batch's last list of each recorder
    // is written when it differs from the one stored.
    std::map<std::string, const std::vector<ChannelInfo>*, std::less<>> newChannels;
    for (const Payload& payload : batch) {
        Stage(payload);
        if (payload.kind == PayloadKind::Samples) {
            // A later message from the same recorder overwrites the pointer, so its last list in
            // batch order wins.
            newChannels[payload.recorder] = &payload.channels;
        }
    }
    // Lists equal to the committed copy are dropped, so a batch of unchanged samples touches no
    // channels rows.
    std::erase_if(newChannels, [&](const auto& entry) {
        const auto stored = storedChannels_.find(entry.first);
        return stored != storedChannels_.end() && stored->second == *entry.second;
    });
    for (const auto& [recorder, channels] : newChannels) {
        StageChannels(recorder, *channels);
    }

    std::string move;
    std::string sqlState;
    // If BEGIN fails, written is false, every copy is skipped and only Fail runs.
    bool written = ExecuteSql(connection_.get(), "BEGIN", PGRES_COMMAND_OK, lastError_, sqlState);
    const struct {
        const CCopyText& rows;
        const char* copy;
        const char* move;
    } tables[] = {{samples_, kCopySamples, kMoveSamples},
                  {events_, kCopyEvents, kMoveEvents},
                  {reports_, kCopyReports, kMoveReports},
                  {channels_, kCopyChannels, kMoveChannels}};
    for (const auto& table : tables) {
        // An empty buffer adds neither its COPY nor its move, so a batch of samples alone sends no
        // event, report or channel statements; a failed copy leaves written false and skips the
        // rest.
        if (written && !table.rows.Data().empty()) {
            written = Copy(table.copy, table.rows.Data(), sqlState);
            move += table.move;
        }
    }
    move += "COMMIT;";
    // The moves and COMMIT go as one multi-statement string, in a single round trip inside the
    // transaction opened above.
    if (!written ||
        !ExecuteSql(connection_.get(), move.c_str(), PGRES_COMMAND_OK, lastError_, sqlState)) {
        return Fail(sqlState);
    }
    // The cache changes only after a successful commit, so a failed batch writes the same lists
    // again on its retry.
    for (const auto& [recorder, channels] : newChannels) {
        storedChannels_[recorder] = *channels;
    }
    return WriteResult::Committed;
}

}  // namespace vantrel
