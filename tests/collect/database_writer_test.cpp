/*
 * Runs CDatabaseWriter against one live PostgreSQL cluster shared by the suite. It checks that
 * repeated or overlapping messages keep one row per seq, that a mixed batch keeps its text and
 * numbers, and that a new channel list replaces the old one. It also checks that refused data is
 * Rejected without stopping the writer, and that an outage gives Unavailable until the database is
 * back. Every test restarts the cluster, connects a fresh writer and empties the tables.
 */
#include "collect/database_writer.h"

#include <gtest/gtest.h>

#include <memory>

#include "database_fixture.h"

namespace vantrel {
namespace {

class DatabaseWriterTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        database_ = std::make_unique<CTestDatabase>();
        ASSERT_TRUE(database_->Start());
    }
    static void TearDownTestSuite() { database_.reset(); }

    void SetUp() override {
        // Start runs here on an already running cluster too, so the script must succeed then; it
        // also brings the cluster back if an earlier test left it stopped.
        ASSERT_TRUE(database_->Start());
        writer_ = std::make_unique<CDatabaseWriter>(database_->Conninfo());
        ASSERT_TRUE(writer_->Connect()) << writer_->LastError();
        // The trailing select 1 gives Query a row to read, since a truncate alone returns no
        // tuples and Query would answer error.
        ASSERT_EQ(database_->Query("truncate recorders, channels, samples, events, report_rows; "
                                   "select 1"),
                  "1");
    }

    static std::string Count(const std::string& table) {
        return database_->Query("select count(*) from " + table);
    }

    static inline std::unique_ptr<CTestDatabase> database_;
    std::unique_ptr<CDatabaseWriter> writer_;
};

WriteResult WriteOne(CDatabaseWriter& writer, const Payload& payload) {
    return writer.Write(std::span(&payload, 1));
}

// Builds a samples message for line-1 with two channels and count consecutive seqs from firstSeq.
// Each time is the seq's last digit in seconds plus 100 ms, and the values are 0.1 times seq and a
// null. For example, seq 5 gives 2026-12-14T00:00:05.100Z and 0.5.
Payload SamplesPayload(int64_t firstSeq, int count) {
    Payload payload;
    payload.recorder = "line-1";
    payload.kind = PayloadKind::Samples;
    payload.channels = {{"AI1", "Flow", "m3/h"}, {"DI1", "Door", ""}};
    for (int i = 0; i < count; ++i) {
        const int64_t seq = firstSeq + i;
        payload.samples.push_back(SampleItem{
            seq, "2026-12-14T00:00:0" + std::to_string(seq % 10) + ".100Z", {0.1 * seq, {}}});
    }
    return payload;
}

TEST_F(DatabaseWriterTest, RedeliveryAndOverlapLeaveOneRowPerSeq) {
    ASSERT_EQ(WriteOne(*writer_, SamplesPayload(1, 3)), WriteResult::Committed);
    ASSERT_EQ(WriteOne(*writer_, SamplesPayload(1, 3)), WriteResult::Committed);
    // A second collector that gets the same message must not add rows either.
    CDatabaseWriter other(database_->Conninfo());
    ASSERT_EQ(WriteOne(other, SamplesPayload(2, 4)), WriteResult::Committed);

    // Seqs 1 to 3 twice and 2 to 5 once overlap into 1 to 5, so five rows.
    EXPECT_EQ(Count("samples"), "5");
    EXPECT_EQ(database_->Query("select string_agg(seq::text, ',' order by seq) from samples"),
              "1,2,3,4,5");
    EXPECT_EQ(Count("channels"), "2");
    // first_seen and last_seen follow the earliest and latest sample times, seq 1 at second 1 and
    // seq 5 at second 5, printed by PostgreSQL without trailing zeros.
    EXPECT_EQ(database_->Query("select first_seen || ' ' || last_seen from recorders"),
              "2026-12-14 00:00:01.1+00 2026-12-14 00:00:05.1+00");
}

TEST_F(DatabaseWriterTest, StoresABatchOfEveryKindWithItsTextAndNumbersIntact) {
    Payload samples = SamplesPayload(1, 1);
    samples.samples[0].values = {-1e-300, {}};
    Payload events;
    events.recorder = "line-1";
    events.kind = PayloadKind::Events;
    // The message mixes a real tab, a backslash followed by n, a real newline and é in UTF-8, so
    // escaping must keep each of them apart.
    events.events.push_back(EventItem{2, "2026-12-14T00:00:00.200Z", "AI3", "ai_zone",
                                      "Hi\tgh\\n\n\xc3\xa9", "#ff0000"});
    Payload reports;
    reports.recorder = "line-1";
    reports.kind = PayloadKind::Reports;
    reports.reports.push_back(
        ReportItem{3, "2026-12-14T00:00:00.300Z", "daily", R"({"values":[1.5,null],"q":"a\\b"})"});
    // One batch of every kind and of two recorders, in one transaction.
    Payload other = SamplesPayload(9, 1);
    other.recorder = "line-2";
    const std::vector<Payload> batch{samples, events, reports, other};
    ASSERT_EQ(writer_->Write(batch), WriteResult::Committed) << writer_->LastError();
    // Only the two samples payloads add sample rows; each brings two channels, hence four.
    EXPECT_EQ(Count("samples"), "2");
    EXPECT_EQ(Count("channels"), "4");
    EXPECT_EQ(database_->Query("select string_agg(recorder_id || ' ' || last_seen, ',' order by "
                               "recorder_id) from recorders"),
              "line-1 2026-12-14 00:00:01.1+00,line-2 2026-12-14 00:00:09.1+00");
    EXPECT_EQ(database_->Query("select \"values\"[1] = -1e-300 and \"values\"[2] is null "
                               "from samples"),
              "t");
    EXPECT_EQ(database_->Query("select message = E'Hi\\tgh\\\\n\\n\\u00e9' from events"), "t");
    // The ->> operator returns the JSON string decoded, so the escaped backslash in the report
    // comes back as one.
    EXPECT_EQ(database_->Query("select data->>'q' from report_rows"), "a\\b");
    EXPECT_EQ(database_->Query("select ts from events"), "2026-12-14 00:00:00.2+00");
}

TEST_F(DatabaseWriterTest, ChangedChannelListReplacesTheStoredOne) {
    ASSERT_EQ(WriteOne(*writer_, SamplesPayload(1, 1)), WriteResult::Committed);
    Payload renamed = SamplesPayload(2, 1);
    renamed.channels = {{"AI1", "Pressure", "kPa"}};
    renamed.samples[0].values = {1.0};
    ASSERT_EQ(WriteOne(*writer_, renamed), WriteResult::Committed);
    EXPECT_EQ(Count("channels"), "1");
    EXPECT_EQ(database_->Query("select name || ' ' || unit from channels"), "Pressure kPa");
}

TEST_F(DatabaseWriterTest, DataTheDatabaseRefusesIsRejectedAndTheWriterGoesOn) {
    Payload bad = SamplesPayload(1, 2);
    // The second sample carries a time PostgreSQL cannot parse, so the whole message is refused.
    bad.samples[1].ts = "2026-12-14T00:00:00Z-not-a-time";
    EXPECT_EQ(WriteOne(*writer_, bad), WriteResult::Rejected);
    EXPECT_NE(writer_->LastError(), "");
    EXPECT_EQ(Count("samples"), "0");  // nothing of the refused message is kept
    EXPECT_EQ(WriteOne(*writer_, SamplesPayload(3, 1)), WriteResult::Committed);
    EXPECT_EQ(Count("samples"), "1");
}

TEST_F(DatabaseWriterTest, OutageKeepsTheMessageUntilTheDatabaseIsBack) {
    ASSERT_EQ(WriteOne(*writer_, SamplesPayload(1, 2)), WriteResult::Committed);
    struct {
        const char* what;
        bool (CTestDatabase::*stop)();
    } outages[] = {{"fast shutdown", &CTestDatabase::Stop}, {"crash", &CTestDatabase::Crash}};
    int64_t seq = 3;
    for (const auto& outage : outages) {
        ASSERT_TRUE((database_.get()->*outage.stop)()) << outage.what;
        EXPECT_EQ(WriteOne(*writer_, SamplesPayload(seq, 2)), WriteResult::Unavailable)
            << outage.what;
        EXPECT_NE(writer_->LastError(), "");
        ASSERT_TRUE(database_->Start());
        // The same writer is used without calling Connect again, so Write must reconnect on its
        // own once the cluster is back.
        EXPECT_EQ(WriteOne(*writer_, SamplesPayload(seq, 2)), WriteResult::Committed)
            << outage.what;
        seq += 2;
    }
    // Six rows: two before the outages and two committed after each restart, while the Unavailable
    // attempts add none.
    EXPECT_EQ(Count("samples"), "6");
    EXPECT_EQ(database_->Query("select max(seq) from samples"), "6");
}

}  // namespace
}  // namespace vantrel
