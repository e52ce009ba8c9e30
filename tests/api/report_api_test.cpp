/*
 * Tests the report listing and report file routes through a real CWeb server on loopback, with a
 * CRecordReport worker registered on its route table. SetUp builds a scratch data folder
 * containing RPT_JSON year and month folders, a CSV, a leftover temporary file, a hidden folder,
 * and a secret file outside the report tree. It then saves port 0 so the server takes any free
 * port, starts the server, and waits until BoundPort reports that port. Each request opens a fresh
 * HttpClient that carries kCredentials, and Body also requires a 200 status line. The tests check
 * the listing JSON, file bodies returned unchanged, and a 400 answer for any path that leaves the
 * report tree, names a hidden entry, has another extension, or follows a link.
 */
#include "api/report_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "config/config_base.h"
#include "http_client.h"
#include "report/record_report.h"
#include "report_fixture.h"
#include "storage/storage.h"
#include "web/ramfile.h"
#include "web/web.h"

namespace vantrel::test {
namespace {

constexpr const char* kCredentials = "admin:tulvo";

// Writes the whole file and fails the test unless every byte was written.
void Put(const std::string& folder, const std::string& name, const std::string& content) {
    ASSERT_EQ(WriteWholeFile(folder + name, content.data(), static_cast<int64_t>(content.size())),
              static_cast<int64_t>(content.size()));
}

// The report routes of a real report worker behind a real web server on loopback.
class ReportApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolders("html");
        // MakeFolders returns the folder path, and Put appends the file name to it.
        const std::string may = MakeFolders("RPT_JSON", "2024", "05");
        Put(may, "RPT20240501.json", R"({"Type":"Day"})");
        Put(may, "RPT202405.json", R"({"Type":"Month"})");
        Put(MakeFolders("RPT_JSON", "2024"), "RPT2024.json", yearText_);
        Put(MakeFolders("RPT_JSON", "2024"), "RPT2024.csv", "csv");
        // An empty year folder, which is still listed next to 2024.
        MakeFolders("RPT_JSON", "2023");
        // What an interrupted write leaves behind, and a hidden folder.
        Put(MakeFolders("RPT_JSON", "2024"), ".RPT2024.json.tmp-77-1", yearText_);
        Put(MakeFolders("RPT_JSON", ".old"), "RPT2022.json", yearText_);
        // At the data folder root, outside RPT_JSON: the target of the traversal requests that
        // must be refused.
        Put("", "secret.json", R"({"secret":1})");

        RecorderSettings settings = *config_.Current();
        // Port 0 lets the server take any free port. The settings are saved before CWeb is built
        // on config_.
        settings.CFG_WEB.PORT = 0;
        ASSERT_TRUE(config_.Save(settings));
        RegisterReportRoutes(routes_, &worker_);
        web_ = std::make_unique<CWeb>(routes_, config_,
                                      WebOptions{folder_.Path() + "html", "127.0.0.1"});
        web_->Start();
        // Polls for up to 500 × 10 ms = 5 s until the server reports the port it bound.
        for (int i = 0; i < 500 && web_->BoundPort() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(web_->BoundPort(), 0);
    }
    // Stops the server before the worker and the folder it serves go away.
    void TearDown() override { web_.reset(); }

    // A new connection for every request, so one answer cannot leak into the next.
    HttpAnswer Fetch(const std::string& path) {
        HttpClient client(web_->BoundPort());
        EXPECT_TRUE(client.Send(Get(path, kCredentials)));
        return client.Read();
    }
    std::string Body(const std::string& path) {
        const HttpAnswer answer = Fetch(path);
        EXPECT_TRUE(answer.received) << path;
        EXPECT_EQ(answer.statusLine.rfind("HTTP/1.1 200", 0), 0u) << path;
        return answer.body;
    }

    // The non-ASCII title checks that a file is served byte for byte.
    const std::string yearText_ = R"({"Title":"年報","Type":"Year"})";
    ScratchDataFolder folder_;
    CConfigBase config_;
    CRamfile routes_;
    CRecordReport worker_{UiLanguage::English};
    std::unique_ptr<CWeb> web_;
};

// The folder order is not fixed, so either order is accepted. The hidden .old folder must not
// appear.
TEST_F(ReportApiTest, ListsTheReportFolderItself) {
    const std::string body = Body("/report_dir.json");
    const bool either =
        body == R"({"basedir_count":0,"dir_count":2,"file_count":0,"dir":["2023","2024"]})" ||
        body == R"({"basedir_count":0,"dir_count":2,"file_count":0,"dir":["2024","2023"]})";
    EXPECT_TRUE(either) << body;
}

TEST_F(ReportApiTest, ListsAMonthFolder) {
    const std::string body = Body("/report_dir.json?s1=2024&s2=05");
    const bool either =
        body ==
            R"({"basedir_count":2,"dir_count":0,"file_count":2,"basedir":["2024","05"],"file":["RPT20240501.json","RPT202405.json"]})" ||
        body ==
            R"({"basedir_count":2,"dir_count":0,"file_count":2,"basedir":["2024","05"],"file":["RPT202405.json","RPT20240501.json"]})";
    EXPECT_TRUE(either) << body;
}

// s3 without s2 ends the chain at s1, so the 2024 folder is listed: one dir (05) and two files,
// RPT2024.json and RPT2024.csv. The hidden temporary file is not counted.
TEST_F(ReportApiTest, FolderChainEndsAtTheFirstMissingLevel) {
    const std::string body = Body("/report_dir.json?s1=2024&s3=05");
    EXPECT_NE(
        body.find(
            R"("basedir_count":1,"dir_count":1,"file_count":2,"basedir":["2024"],"dir":["05"])"),
        std::string::npos)
        << body;
}

// Each requested level is echoed in basedir as sent, even URL-encoded, but nothing outside the
// reports is listed.
TEST_F(ReportApiTest, FolderOutsideTheReportsListsNothing) {
    EXPECT_EQ(Body("/report_dir.json?s1=.."),
              R"({"basedir_count":1,"dir_count":0,"file_count":0,"basedir":[".."]})");
    EXPECT_EQ(Body("/report_dir.json?s1=2024&s2=..%2F.."),
              R"({"basedir_count":2,"dir_count":0,"file_count":0,"basedir":["2024","..%2F.."]})");
}

TEST_F(ReportApiTest, HiddenFoldersListNothing) {
    EXPECT_EQ(Body("/report_dir.json?s1=.old"),
              R"({"basedir_count":1,"dir_count":0,"file_count":0,"basedir":[".old"]})");
    EXPECT_EQ(Body("/report_dir.json?s1=2024&s2=.old"),
              R"({"basedir_count":2,"dir_count":0,"file_count":0,"basedir":["2024",".old"]})");
}

TEST_F(ReportApiTest, ReturnsAReportFileUnchanged) {
    EXPECT_EQ(Body("/report_file.json?s1=2024&file=RPT2024.json"), yearText_);
    EXPECT_EQ(Body("/report_file.json?s1=2024&s2=05&file=RPT202405.json"), R"({"Type":"Month"})");
}

// Each request is refused for a different reason: wrong extension, no file, a missing file, parent
// or absolute paths, an empty folder name, a temporary file, or a hidden folder. substr(9, 3)
// takes the status code after "HTTP/1.1 ".
TEST_F(ReportApiTest, RefusedFileRequestsAreAnswered400) {
    const char* refused[] = {
        "/report_file.json?s1=2024&file=RPT2024.csv",
        "/report_file.json?s1=2024",
        "/report_file.json?s1=2024&file=missing.json",
        "/report_file.json?s1=..&file=secret.json",
        "/report_file.json?file=../secret.json",
        "/report_file.json?s1=2024&file=..%2F..%2Fsecret.json",
        "/report_file.json?s1=&file=secret.json",
        "/report_file.json?file=/etc/passwd.json",
        "/report_file.json?s1=2024&file=.RPT2024.json.tmp-77-1",
        "/report_file.json?s1=.old&file=RPT2022.json",
    };
    for (const char* path : refused) {
        const HttpAnswer answer = Fetch(path);
        ASSERT_TRUE(answer.received) << path;
        EXPECT_EQ(answer.statusLine.substr(9, 3), "400") << path;
    }
}

// A link planted in the data folder leads nowhere: "report_dir.json?s1=link" once listed /etc.
TEST_F(ReportApiTest, LinksOutOfTheDataFolderAreNeitherListedNorServed) {
    // A real folder outside the data folder, reached both by a folder link in RPT_JSON and by a
    // file link in 2024.
    const std::string outside = MakeTempFolder();
    std::ofstream(outside + "leak.json") << "{}";
    std::filesystem::create_directory_symlink(outside, folder_.Path() + "RPT_JSON/link");
    std::filesystem::create_symlink(outside + "leak.json",
                                    folder_.Path() + "RPT_JSON/2024/leak.json");
    EXPECT_EQ(Body("/report_dir.json?s1=link"),
              R"({"basedir_count":1,"dir_count":0,"file_count":0,"basedir":["link"]})");
    EXPECT_EQ(Body("/report_dir.json?s1=2024").find("leak"), std::string::npos);
    for (const char* path :
         {"/report_file.json?s1=link&file=leak.json", "/report_file.json?s1=2024&file=leak.json"}) {
        const HttpAnswer answer = Fetch(path);
        ASSERT_TRUE(answer.received) << path;
        EXPECT_EQ(answer.statusLine.substr(9, 3), "400") << path;
    }
    // The outside folder is removed by hand because it lies outside the scratch data folder.
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace vantrel::test
