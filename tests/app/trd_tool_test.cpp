/*
 * Runs RunTrdTool in the test process, with standard output and error captured in memory streams.
 * It is run on a TRD file built by TrdFixture and on a shortened copy of it. The tests check how
 * command lines map to exit codes and messages. They check that the csv and json outputs equal
 * what CTrdCsv and TrdImageToJson give for the same file. They also check the exact info text, and
 * that a failed write gives its own exit code.
 */
#include "app/trd_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "trd_fixture.h"
#include "trend/trd_csv.h"
#include "trend/trd_json.h"

namespace vantrel::test {
namespace {

struct Output {
    std::string out;
    std::string err;
    int code = -1;
};

// open_memstream sets its buffer pointer and size when the stream is flushed or closed. So both
// streams are closed before the text is copied, and then the buffers are freed.
Output RunTool(const std::vector<std::string_view>& arguments) {
    Output result;
    char* outText = nullptr;
    char* errText = nullptr;
    size_t outSize = 0;
    size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    result.code = RunTrdTool(arguments, out, err);
    std::fclose(out);
    std::fclose(err);
    result.out.assign(outText, outSize);
    result.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return result;
}

class TrdToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(root_);
        TrdFixture f;
        // Two pens, two data lines and one comment. The damaged copy below is the same image with
        // its end cut off.
        f.pens = {{0, 1, 1, "Boiler", 0xFF0000}, {2, 2, 1, "door", 0}};
        f.lines = {{0, {2500, 1}}, {1, {5000, 0}}};
        f.comments = {{"start", 0, 1}};
        good_ = Write("20240501000000000.TRD", f.Build());
        std::vector<uint8_t> cut = f.Build();
        cut.resize(cut.size() - 124 - 10);
        damaged_ = Write("damaged.TRD", cut);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (root_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The folder name includes the process id, so test processes running side by side do not share
    // files.
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("vantrel_trd_tool_" + std::to_string(getpid()));
    std::string good_;
    std::string damaged_;
};

TEST_F(TrdToolTest, CommandLinesAndExitCodes) {
    struct Case {
        std::vector<std::string_view> arguments;
        int code;
        std::string err;  // exact standard error; "usage" for the usage text
    };
    const std::string missing = (root_ / "none.TRD").string();
    // Usage faults are a missing file, an unknown command, an extra word, --enc with no value or
    // an unknown one, and sjis for json. Each of them exits with kTrdExitUsage and prints the
    // usage text on standard error. A missing file reports Open. The damaged file reports Line for
    // all three commands.
    const Case cases[] = {
        {{"--help"}, kTrdExitDone, ""},
        {{}, kTrdExitUsage, "usage"},
        {{"csv"}, kTrdExitUsage, "usage"},
        {{"dump", good_}, kTrdExitUsage, "usage"},
        {{"info", good_, "more"}, kTrdExitUsage, "usage"},
        {{"csv", good_, "--enc"}, kTrdExitUsage, "usage"},
        {{"csv", good_, "--enc", "utf16"}, kTrdExitUsage, "usage"},
        {{"json", good_, "--enc", "sjis"}, kTrdExitUsage, "usage"},
        {{"info", good_}, kTrdExitDone, ""},
        {{"csv", good_, "--enc", "sjis"}, kTrdExitDone, ""},
        {{"csv", missing}, kTrdExitRefused, "ERROR : Open\n"},
        {{"info", damaged_}, kTrdExitRefused, "ERROR : Line\n"},
        {{"csv", damaged_}, kTrdExitRefused, "ERROR : Line\n"},
        {{"json", damaged_}, kTrdExitRefused, "ERROR : Line\n"},
    };
    for (const Case& c : cases) {
        const Output result = RunTool(c.arguments);
        const std::string line = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
        EXPECT_EQ(result.code, c.code) << line;
        // The "usage" marker stands for the full kTrdToolUsage text.
        EXPECT_EQ(result.err, c.err == "usage" ? std::string(kTrdToolUsage) : c.err) << line;
        // On any failure, standard output must stay empty.
        if (c.code != kTrdExitDone) {
            EXPECT_EQ(result.out, "") << line;
        }
    }
    // --help prints the usage text on standard output; the first case shows standard error stays
    // empty then.
    EXPECT_EQ(RunTool({"--help"}).out, kTrdToolUsage);
}

TEST_F(TrdToolTest, OutputsAreTheRecordersExports) {
    CTrdCsv csv(CsvEncoding::Utf8);
    ASSERT_EQ(csv.Open(good_, true), TrdError::None);
    std::string expected;
    char piece[512];
    // Next fills at most 512 bytes per call and returns the count; a count of 0 or less ends the
    // export.
    for (int32_t n; (n = csv.Next(piece, sizeof piece)) > 0;) {
        expected.append(piece, static_cast<size_t>(n));
    }
    EXPECT_EQ(RunTool({"csv", good_}).out, expected);
    // The header row starts after the export's first three bytes and ends at the first CRLF.
    EXPECT_EQ(expected.substr(3, expected.find("\r\n") - 3),
              "Time,AI1 Boiler [degC],DI1 door,Events,Comments");

    TrdImage image;
    ASSERT_EQ(ReadTrdFile(good_, true, image), TrdError::None);
    // A 1 MiB buffer is cut down to the length TrdImageToJson returns; the tool adds one newline
    // after it.
    std::string json(1 << 20, '\0');
    json.resize(static_cast<size_t>(TrdImageToJson(image, json.data(), 1 << 20)));
    EXPECT_EQ(RunTool({"json", good_}).out, json + "\n");

    EXPECT_EQ(RunTool({"info", good_}).out,
              "version: 20000\nname: Kalvex test\nspeed: 1s\nblocks: 2\n"
              "first: 2024-05-01T00:00:00.000\nlast: 2024-05-01T00:00:01.000\n"
              "events: 0\ncomments: 1\npens: 2\n"
              "  pen 0: AI1 Boiler [degC], places 2\n  pen 2: DI1 door, places 2\n");
}

TEST_F(TrdToolTest, OutputThatCannotBeWrittenIsReported) {
    // Every write to /dev/full fails with "no space", so the tool must notice that its output was
    // lost.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(RunTrdTool({"csv", good_}, full, stderr), kTrdExitOutput);
    std::fclose(full);
}

}  // namespace
}  // namespace vantrel::test
