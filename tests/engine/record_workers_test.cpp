/*
 * Tests MakeRecordWorkers, which builds the record workers and registers their web routes in the
 * CRamfile it is given. One test checks the standing trend and report workers and their routes.
 * The other runs a table of publish.conf contents and URL overrides in the StorageTest folder. It
 * reads back the publish status route and Log.txt to tell whether publishing is off, running or
 * held.
 */
#include "engine/record_workers.h"

#include <gtest/gtest.h>

#include "../storage/storage_fixture.h"
#include "json/json.h"
#include "publish/publish_held.h"
#include "publish/publish_settings.h"
#include "publish/record_publish.h"
#include "report/record_report.h"
#include "trend/record_trend.h"
#include "web/ramfile.h"

namespace vantrel::test {
namespace {

using RecordWorkersTest = StorageTest;

// The trend worker sees each record before the report worker, and both answer the web.
TEST_F(RecordWorkersTest, TrendThenReportEachWithItsRoutes) {
    CRamfile routes;
    const RecordWorkerList workers = MakeRecordWorkers(routes);
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_NE(dynamic_cast<CRecordTrend*>(workers[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CRecordReport*>(workers[1].get()), nullptr);
    for (const char* request :
         {"/trend.json", "/over_view.json", "/report_dir.json?s1=2024", "/report_file.json"}) {
        // Each route must be found, meaning a non-negative result, including the report_dir
        // request that carries a query string.
        EXPECT_GE(routes.Find(request), 0) << request;
    }
}

// text as the JSON writer puts it in a string.
std::string JsonText(std::string_view text) {
    // Writes {"t":text} and strips the 6-character prefix {"t":" and the 2-character suffix "},
    // leaving the text with the writer's escaping. For abc the buffer holds {"t":"abc"}, 11
    // characters, and substr(6, 3) gives abc. Faults contain quotes and slashes, so their escaped
    // form is needed.
    char buffer[1024];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    json.AddString("t", text);
    json.End();
    const std::string written(buffer);
    return written.substr(6, written.size() - 8);
}

std::string StatusAnswer(CRamfile& routes) {
    // A non-positive length from Get yields an empty string rather than a negative size.
    char answer[4096] = {};
    const int32_t length = routes.Get("/publish_status.json", answer, sizeof answer);
    return std::string(answer, length > 0 ? static_cast<size_t>(length) : 0);
}

// Publishing is off without publish.conf and --publish: nothing changes but a status route.
// Settings that are there but cannot be used hold publishing off with the reason on that route,
// also under --publish, which would otherwise run without the file's login and CA.
TEST_F(RecordWorkersTest, ThePublisherComesLastAndOnlyWhenPublishingIsOn) {
    // Off means only the two standing workers; Publishing and Held both add a third worker, a
    // CRecordPublish or a CPublishHeld.
    enum class Outcome { Off, Publishing, Held };
    const std::string folderFault = "publish.conf (cannot be read: Is a directory)";
    struct Case {
        const char* name;
        const char* file;  // publish.conf, or null for none, or kFolder
        const char* urlOverride;
        Outcome outcome;
        std::string fault;
    };
    // A case points at this array to mean a directory in place of the file. The check compares
    // pointers, so only this array, not a file text that reads folder, selects it.
    static constexpr char kFolder[] = "folder";
    const Case cases[] = {
        {"no file", nullptr, "", Outcome::Off, ""},
        {"file off", "enabled = off\nurl = mqtt://b\n", "", Outcome::Off, ""},
        {"file on", "enabled = on\nurl = mqtt://127.0.0.1:1\npassword = s3cret\n", "",
         Outcome::Publishing, ""},
        {"override", nullptr, "mqtt://127.0.0.1:1", Outcome::Publishing, ""},
        {"override of a file that is off", "enabled = off\n", "mqtt://127.0.0.1:1",
         Outcome::Publishing, ""},
        {"unusable URL", "enabled = on\nurl = http://b\n", "", Outcome::Held,
         "publish.conf (broker URL \"http://b\" is not mqtt://host[:port] or "
         "mqtts://host[:port])"},
        {"malformed file", "enabled = on\nport = 1\n", "", Outcome::Held,
         "publish.conf (line 2: unknown key \"port\")"},
        {"unreadable file", kFolder, "", Outcome::Held, folderFault},
        {"override of an unreadable file", kFolder, "mqtt://127.0.0.1:1", Outcome::Held,
         folderFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all is used because an earlier case may have left publish.conf as a directory;
        // Log.txt is cleared so the log check sees only this case's lines.
        std::filesystem::remove_all(folder_ + "publish.conf");
        std::filesystem::remove(folder_ + "Log.txt");
        if (c.file == kFolder) {
            std::filesystem::create_directory(folder_ + "publish.conf");
        } else if (c.file != nullptr) {
            WriteText(folder_ + "publish.conf", c.file);
        }
        CRamfile routes;
        const RecordWorkerList workers = MakeRecordWorkers(routes, {c.urlOverride, 0});
        ASSERT_EQ(workers.size(), c.outcome == Outcome::Off ? 2u : 3u);
        const std::string status = StatusAnswer(routes);
        if (c.outcome == Outcome::Off) {
            EXPECT_EQ(status, R"({"state":"off"})");
            continue;
        }
        if (c.outcome == Outcome::Held) {
            EXPECT_NE(dynamic_cast<CPublishHeld*>(workers[2].get()), nullptr);
            // A held publisher reports state error with the fault, JSON-escaped, as lastError, and
            // logs the same fault unescaped on an ERROR line.
            EXPECT_EQ(status, R"({"state":"error","lastError":")" + JsonText(c.fault) + R"("})");
            EXPECT_NE(ReadText(folder_ + "Log.txt").find(" ERROR: " + c.fault + "\n"),
                      std::string::npos);
            continue;
        }
        EXPECT_NE(dynamic_cast<CRecordPublish*>(workers[2].get()), nullptr);
        EXPECT_NE(status.find(R"("broker":"mqtt:\/\/127.0.0.1:1")"), std::string::npos) << status;
        EXPECT_NE(status.find(R"("spoolMessages":0,"spoolBytes":0,"oldestAgeSeconds":0)"),
                  std::string::npos)
            << status;
        // The password from the file must not appear in the status answer.
        EXPECT_EQ(status.find("s3cret"), std::string::npos) << status;
    }
}

}  // namespace
}  // namespace vantrel::test
