#include "collect/database_writer.h"

#include "collect/collect_schema.h"

namespace vantrel {
namespace {

// A database that does not answer a connection attempt in this time counts as unavailable.
constexpr const char* kConnectTimeoutSeconds = "10";

struct KindStatements {
    const char* copy;
    const char* move;  // moves the staged rows and updates the recorder's first and last times
};

#define VANTREL_MOVE_STAGED(table)                                                  \
    "INSERT INTO " table " SELECT * FROM staged_" table                             \
    " ON CONFLICT DO NOTHING;"                                                      \
    "INSERT INTO recorders SELECT recorder_id, min(ts), max(ts) FROM staged_" table \
    " GROUP BY recorder_id ON CONFLICT (recorder_id) DO UPDATE SET"                 \
    " first_seen = least(recorders.first_seen, excluded.first_seen),"               \
    " last_seen = greatest(recorders.last_seen, excluded.last_seen)"                \
    " WHERE excluded.first_seen < recorders.first_seen"                             \
    " OR excluded.last_seen > recorders.last_seen;"

constexpr KindStatements kSamples{"COPY staged_samples FROM STDIN", VANTREL_MOVE_STAGED("samples")};
constexpr KindStatements kEvents{"COPY staged_events FROM STDIN", VANTREL_MOVE_STAGED("events")};
constexpr KindStatements kReports{"COPY staged_report_rows FROM STDIN",
                                  VANTREL_MOVE_STAGED("report_rows")};
#undef VANTREL_MOVE_STAGED

constexpr const char* kCopyChannels = "COPY staged_channels FROM STDIN";
constexpr const char* kMoveChannels =
    "INSERT INTO channels SELECT * FROM staged_channels ON CONFLICT (recorder_id, idx)"
    " DO UPDATE SET id = excluded.id, name = excluded.name, unit = excluded.unit"
    " WHERE (channels.id, channels.name, channels.unit)"
    " IS DISTINCT FROM (excluded.id, excluded.name, excluded.unit);"
    "DELETE FROM channels WHERE recorder_id IN (SELECT recorder_id FROM staged_channels)"
    " AND idx >= (SELECT count(*) FROM staged_channels);";

const KindStatements& StatementsOf(PayloadKind kind) {
    switch (kind) {
        case PayloadKind::Events:
            return kEvents;
        case PayloadKind::Reports:
            return kReports;
        case PayloadKind::Samples:
            break;
    }
    return kSamples;
}

// Data exceptions (class 22) and constraint violations (class 23) come from the message's
// content; any other failure may pass, so the message is kept and tried again.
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
    connection_.reset(PQconnectdbParams(keywords, values, 1));
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        lastError_ = ConnectionError(connection_.get());
        connection_.reset();
        return false;
    }
    if (!CreateSchema(connection_.get(), lastError_) ||
        !CreateStagingTables(connection_.get(), lastError_)) {
        connection_.reset();
        return false;
    }
    storedChannels_.clear();
    return true;
}

void CDatabaseWriter::StageItems(const Payload& payload) {
    items_.Clear();
    for (const SampleItem& sample : payload.samples) {
        items_.Text(payload.recorder);
        items_.Integer(sample.seq);
        items_.Text(sample.ts);
        items_.Numbers(sample.values);
        items_.EndRow();
    }
    for (const EventItem& event : payload.events) {
        items_.Text(payload.recorder);
        items_.Integer(event.seq);
        items_.Text(event.ts);
        for (const std::string* field :
             {&event.channel, &event.type, &event.message, &event.colour}) {
            items_.Text(*field);
        }
        items_.EndRow();
    }
    for (const ReportItem& report : payload.reports) {
        items_.Text(payload.recorder);
        items_.Integer(report.seq);
        items_.Text(report.ts);
        items_.Text(report.report);
        items_.Text(report.data);
        items_.EndRow();
    }
}

void CDatabaseWriter::StageChannels(const Payload& payload) {
    channels_.Clear();
    for (size_t i = 0; i < payload.channels.size(); ++i) {
        const ChannelInfo& channel = payload.channels[i];
        channels_.Text(payload.recorder);
        channels_.Integer(static_cast<int64_t>(i));
        channels_.Text(channel.id);
        channels_.Text(channel.name);
        channels_.Text(channel.unit);
        channels_.EndRow();
    }
}

bool CDatabaseWriter::Copy(const char* statement, const std::string& rows, std::string& sqlState) {
    if (!ExecuteSql(connection_.get(), statement, PGRES_COPY_IN, lastError_, sqlState)) {
        return false;
    }
    if (PQputCopyData(connection_.get(), rows.data(), static_cast<int>(rows.size())) != 1 ||
        PQputCopyEnd(connection_.get(), nullptr) != 1) {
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
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        sqlState = state != nullptr ? state : "";
        lastError_ = ConnectionError(connection_.get());
        return false;
    }
    return true;
}

WriteResult CDatabaseWriter::Fail(const std::string& sqlState) {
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

WriteResult CDatabaseWriter::Write(const Payload& payload) {
    if (!Connect()) {
        return WriteResult::Unavailable;
    }
    const KindStatements& statements = StatementsOf(payload.kind);
    const auto stored = storedChannels_.find(payload.recorder);
    const bool newChannels =
        payload.kind == PayloadKind::Samples &&
        (stored == storedChannels_.end() || stored->second != payload.channels);
    StageItems(payload);
    std::string move = statements.move;
    if (newChannels) {
        StageChannels(payload);
        move += kMoveChannels;
    }
    move += "COMMIT;";

    std::string sqlState;
    if (!ExecuteSql(connection_.get(), "BEGIN", PGRES_COMMAND_OK, lastError_, sqlState) ||
        (newChannels && !Copy(kCopyChannels, channels_.Data(), sqlState)) ||
        !Copy(statements.copy, items_.Data(), sqlState) ||
        !ExecuteSql(connection_.get(), move.c_str(), PGRES_COMMAND_OK, lastError_, sqlState)) {
        return Fail(sqlState);
    }
    if (newChannels) {
        storedChannels_[payload.recorder] = payload.channels;
    }
    return WriteResult::Committed;
}

}  // namespace vantrel
