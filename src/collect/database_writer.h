#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collect/copy_text.h"
#include "collect/payload.h"
#include "collect/pg_result.h"

namespace vantrel {

enum class WriteResult {
    Committed,    // every item is stored (now or by an earlier delivery)
    Rejected,     // the database refuses the message's data: retrying cannot help
    Unavailable,  // the database cannot be reached or failed: retry the same message later
};

std::string_view to_string(WriteResult result);

// Stores batches of messages in PostgreSQL, one transaction per batch: the items are copied
// into staging tables and moved into the shared tables, skipping (recorder_id, seq) already
// there, so a message delivered twice leaves one row per item.
class CDatabaseWriter {
  public:
    explicit CDatabaseWriter(std::string conninfo);

    // Connects and creates the schema when not connected; false when that fails.
    bool Connect();
    WriteResult Write(std::span<const Payload> batch);
    // The database's reason for the last failed Connect or Write.
    const std::string& LastError() const { return lastError_; }

  private:
    bool Copy(const char* statement, const std::string& rows, std::string& sqlState);
    WriteResult Fail(const std::string& sqlState);
    void Stage(const Payload& payload);
    void StageChannels(const std::string& recorder, const std::vector<ChannelInfo>& channels);

    std::string conninfo_;
    PgConn connection_;
    CCopyText samples_;
    CCopyText events_;
    CCopyText reports_;
    CCopyText channels_;
    // The channel list last committed per recorder: samples repeat it in every message, and it
    // is rewritten only when it changes.
    std::map<std::string, std::vector<ChannelInfo>, std::less<>> storedChannels_;
    std::string lastError_;
};

}  // namespace vantrel
