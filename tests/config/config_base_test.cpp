/*
 * Exercises CConfigBase, the holder of the published settings record, against a fresh temporary
 * data folder for each test. The tests cover loading config.xml, saving edits, moving refused
 * files aside, detecting conflicting and outside edits, and the background watch. A test edits by
 * copying Current() to the heap, changing fields and passing the copy to Save or SaveIfCurrent; it
 * never writes through the published pointer. Results are checked through statuses and reasons,
 * and through config.xml, config.xml.bad and Log.txt read back from the folder. Because SetUp
 * points SetDataFolder at the new folder, all three files start absent in every test.
 */
#include "config/config_base.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "config/config_check.h"
#include "config/config_file.h"
#include "config/config_watch.h"
#include "config/config_xml_reader.h"
#include "config/config_xml_writer.h"
#include "config/settings_text.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty data folder and the byte-exact file helpers that work inside it.
class ConfigBaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so after the call the array holds the
        // name of the folder it created.
        char pattern[] = "/tmp/vantrel-config-XXXXXX";
        // The assertion ends the test before SetDataFolder if no folder could be made, so no test
        // touches a shared location.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Every CConfigBase, CheckConfigFile and log write in the test resolves its files inside
        // this folder.
        SetDataFolder(folder_.string());
    }
    // remove_all also deletes whatever the test saved, moved aside or logged.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path PathOf(const char* name) const { return folder_ / name; }

    void WriteFile(const char* name, const std::string& text) const {
        // Binary mode keeps CR LF and zero padding exactly as given, and the temporary stream
        // flushes and closes at the end of the statement.
        std::ofstream(PathOf(name), std::ios::binary) << text;
    }

    std::string ReadFile(const char* name) const {
        // A missing file leaves the stream unopened, and the function returns an empty string.
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Tests edit this copy and never the published record, so later checks can compare the
    // published record against its earlier bytes.
    static std::unique_ptr<RecorderSettings> CopyOf(const RecorderSettings* settings) {
        return std::make_unique<RecorderSettings>(*settings);
    }

    fs::path folder_;
};

// With no config.xml, Load reports Defaults and publishes the default record after the machine
// fixup, and it creates no file.
TEST_F(ConfigBaseTest, MissingFileGivesTheFixedUpDefaults) {
    CConfigBase config;
    const ConfigLoadResult result = config.Load();
    EXPECT_EQ(result.status, ConfigLoadStatus::Defaults);
    const RecorderSettings* s = config.Current();
    EXPECT_EQ(s->CFG_TYPE.COMM, CommType::Demo);
    EXPECT_EQ(s->CFG_COM.MACHINE, 1);
    EXPECT_EQ(s->CFG_WEB.PORT, 38080u);
    EXPECT_STREQ(s->CFG_WEB.LOGIN, "admin");
    EXPECT_EQ(s->CFG_PEN[15].CH_TYPE, PenSource::Ai);
    EXPECT_EQ(s->CFG_PEN[15].CH_NO, 15);
    EXPECT_FALSE(fs::exists(PathOf("config.xml")));

    // An empty file is also treated as absent: it gives Defaults rather than Invalid, so it is not
    // moved aside.
    WriteFile("config.xml", "");
    EXPECT_EQ(config.Load().status, ConfigLoadStatus::Defaults);
}

// A successful Save publishes at once and writes a file that a second holder loads with identical
// text and check values.
TEST_F(ConfigBaseTest, SavedSettingsLoadBackPrivately) {
    CConfigBase config;
    config.Load();
    auto edited = CopyOf(config.Current());
    edited->CFG_WEB.PORT = 8080;
    SetText(edited->CFG_AI[3].NAME, "Pressure \xE5\x9C\xA7");
    ASSERT_TRUE(config.Save(*edited));
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, 8080u);
    // Masking with perms::all keeps only the permission bits, and the expected value is owner read
    // and write only, that is 0600.
    EXPECT_EQ((fs::status(PathOf("config.xml")).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);

    CConfigBase next;
    EXPECT_EQ(next.Load().status, ConfigLoadStatus::Loaded);
    EXPECT_STREQ(next.Current()->CFG_AI[3].NAME, "Pressure \xE5\x9C\xA7");
    // The check blocks match byte for byte, which shows that the reloaded record computes the same
    // check values as the one that was saved.
    EXPECT_EQ(std::memcmp(&next.Current()->check, &config.Current()->check, sizeof(CheckValues)),
              0);
}

// Counts overlapping occurrences, because each search resumes one byte past the previous match.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every refused file is moved aside whole, whatever its size, and logged once with the reason.
TEST_F(ConfigBaseTest, RefusedFilesAreKeptAndLoggedOnceWithTheReason) {
    struct Case {
        const char* name;
        std::string text;    // written as config.xml
        int64_t size;        // grown to this size with zeros when larger than the text
        const char* logged;  // the Log.txt line after the time prefix
    };
    // The file is well formed, but COM_PORT 21 lies outside 1..20, so the whole file is refused
    // and even the acceptable PORT 81 must not reach the record.
    const std::string bad =
        "<?xml version=\"1.0\"?><VTR1><CFG_COM><COM_PORT>21</COM_PORT></CFG_COM>"
        "<CFG_WEB><PORT>81</PORT></CFG_WEB></VTR1>";
    // The three cases cover a refused value, broken XML, and a file one byte over kConfigReadBytes
    // that is refused by its size alone.
    const Case cases[] = {
        {"value refused", bad, 0,
         "ERROR: config.xml (line 1: <VTR1><CFG_COM><COM_PORT>: \"21\" refused (accepted: "
         "1..20))"},
        {"syntax error", "<VTR1>\n<CFG_WEB></VTR1>", 0,
         "ERROR: config.xml (XML Parse: line 2, column 12: mismatched tag)"},
        {"larger than 16 MiB", bad, kConfigReadBytes + 1, "ERROR: config.xml (File too large.)"},
    };
    for (const Case& c : cases) {
        // Clearing the log and the moved file each round makes the count and the size checks see
        // only this case.
        fs::remove(PathOf("Log.txt"));
        fs::remove(PathOf("config.xml.bad"));
        WriteFile("config.xml", c.text);
        // resize_file pads with zero bytes, which gives an oversized file without building the
        // text in memory.
        if (c.size > 0)
            fs::resize_file(PathOf("config.xml"), static_cast<uintmax_t>(c.size));
        // The size is taken before Load, because Load renames the file and the moved copy must
        // keep every byte.
        const uintmax_t size = fs::file_size(PathOf("config.xml"));
        CConfigBase config;
        const ConfigLoadResult result = config.Load();
        EXPECT_EQ(result.status, ConfigLoadStatus::Invalid) << c.name;
        EXPECT_EQ(config.Current()->CFG_WEB.PORT, 38080u) << c.name;  // no value survives
        EXPECT_EQ(config.Current()->CFG_COM.COM_PORT, 1) << c.name;
        EXPECT_FALSE(fs::exists(PathOf("config.xml"))) << c.name;
        ASSERT_TRUE(fs::exists(PathOf("config.xml.bad"))) << c.name;
        EXPECT_EQ(fs::file_size(PathOf("config.xml.bad")), size) << c.name;
        // Only the text prefix is compared, since the oversized case continues with zeros.
        EXPECT_EQ(ReadFile("config.xml.bad").substr(0, c.text.size()), c.text) << c.name;
        const std::string log = ReadFile("Log.txt");
        // Exactly one error line is allowed, so Load must not log the same refusal twice.
        EXPECT_EQ(Count(log, "ERROR: config.xml"), 1u) << c.name << ": " << log;
        // The leading space ends the time prefix and the newline ends the line, so the reason must
        // be the complete tail of one log line.
        EXPECT_NE(log.find(std::string(" ") + c.logged + "\n"), std::string::npos)
            << c.name << ": " << log;

        // The next save writes config.xml and leaves the refused file alone.
        auto edited = CopyOf(config.Current());
        // A save after a refused load creates a new config.xml, and the unchanged size of the .bad
        // file shows it was neither overwritten nor appended to.
        ASSERT_TRUE(config.Save(*edited)) << c.name;
        EXPECT_EQ(fs::file_size(PathOf("config.xml.bad")), size) << c.name;
    }
}

// File values pass through the same fixup as defaults: Usb with MACHINE 0 becomes Demo with
// MACHINE 1, while Usb with 2 and Lan with 0 stay as written.
TEST_F(ConfigBaseTest, FileValuesPassThroughTheMachineFixup) {
    struct Case {
        const char* comm;
        int machine;
        CommType expectComm;
        uint16_t expectMachine;
    };
    const Case cases[] = {
        {"Usb", 0, CommType::Demo, 1},
        {"Usb", 2, CommType::Usb, 2},
        {"Lan", 0, CommType::Lan, 0},
    };
    for (const auto& c : cases) {
        WriteFile("config.xml", std::string("<VTR1><CFG_TYPE><COMM>") + c.comm +
                                    "</COMM></CFG_TYPE><CFG_COM><MACHINE>" +
                                    std::to_string(c.machine) + "</MACHINE></CFG_COM></VTR1>");
        CConfigBase config;
        EXPECT_EQ(config.Load().status, ConfigLoadStatus::Loaded);
        EXPECT_EQ(config.Current()->CFG_TYPE.COMM, c.expectComm) << c.comm << c.machine;
        EXPECT_EQ(config.Current()->CFG_COM.MACHINE, c.expectMachine) << c.comm << c.machine;
    }
}

// Each save publishes into a new slot, so pointers taken earlier keep pointing at unchanged
// records until kSlotCount further saves bring the first slot round again.
TEST_F(ConfigBaseTest, PublishedRecordsNeverChangeAndSlotsComeRound) {
    CConfigBase config;
    const RecorderSettings* first = config.Current();
    const auto firstImage = CopyOf(first);
    // The remaining entries start null and are filled one per save below.
    const RecorderSettings* seen[CConfigBase::kSlotCount] = {first};
    for (int i = 1; i < CConfigBase::kSlotCount; ++i) {
        auto edited = CopyOf(config.Current());
        edited->CFG_WEB.PORT = 9000 + i;
        ASSERT_TRUE(config.Save(*edited));
        seen[i] = config.Current();
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[i], seen[j]);
        // The whole first record is compared after every save, which shows that publishing into
        // other slots never writes into it.
        EXPECT_EQ(std::memcmp(first, firstImage.get(), sizeof(RecorderSettings)), 0);
    }
    // After all the later saves, the record from the first save still holds the port it was given.
    EXPECT_EQ(seen[1]->CFG_WEB.PORT, 9001u);
    auto edited = CopyOf(config.Current());
    ASSERT_TRUE(config.Save(*edited));
    EXPECT_EQ(config.Current(), first);  // the fifth record reuses the first slot
}

// A directory at the path of config.xml makes the write fail. Save then reports WriteFailed with a
// fixed reason, keeps the current pointer and logs a file error.
TEST_F(ConfigBaseTest, FailedSaveKeepsTheCurrentRecord) {
    CConfigBase config;
    config.Load();
    const RecorderSettings* before = config.Current();
    fs::create_directory(PathOf("config.xml"));  // the file cannot replace a folder
    auto edited = CopyOf(before);
    edited->CFG_WEB.PORT = 1234;
    const ConfigSaveResult result = config.Save(*edited);
    EXPECT_EQ(result.status, ConfigSaveStatus::WriteFailed);
    EXPECT_EQ(result.reason, "config.xml cannot be written.");
    EXPECT_EQ(config.Current(), before);
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, 38080u);
    EXPECT_NE(ReadFile("Log.txt").find("FILE ERROR (config.xml)"), std::string::npos);
}

// Settings that the next start would refuse are never written, and the caller learns why.
TEST_F(ConfigBaseTest, SaveRefusesSettingsTheNextStartWouldRefuse) {
    // Each case edits a copy of the saved record and names the exact reason Save must return.
    // Rules that join two fields carry the prefix "Parameter error:", while single-value range
    // faults do not.
    struct Case {
        const char* name;
        void (*edit)(RecorderSettings&);
        const char* reason;
    };
    const Case cases[] = {
        {"login with a space", [](RecorderSettings& s) { SetText(s.CFG_WEB.LOGIN, "ad min"); },
         "Parameter error: <VTR1><CFG_WEB><LOGIN>: \"ad min\" refused (accepted: ASCII letters, "
         "digits and _)"},
        {"time division pair",
         [](RecorderSettings& s) {
             // Time division with speed 1s accepts only spans of 1h, 6h or 12h, so 10m is refused.
             s.CFG_REC.MODE = DivisionMode::Time;
             s.CFG_REC.SPEED = RecordSpeed::Sec1;
             s.CFG_REC.TRANS = FileSpan::Min10;
         },
         "Parameter error: <VTR1><CFG_REC><NORMAL><TRANS>: \"10m\" refused (accepted: 1h, 6h, "
         "12h with <SPEED> 1s and <NORMAL><MODE> Time)"},
        {"com port out of range", [](RecorderSettings& s) { s.CFG_COM.COM_PORT = 21; },
         "<VTR1><CFG_COM><COM_PORT>: \"21\" refused (accepted: 1..20)"},
        {"two faults",
         [](RecorderSettings& s) {
             // Two separate faults are both reported, one per line, in the order given.
             s.CFG_AI[2].PLACE = 4;
             s.CFG_PEN[1].UPPER = 2e10;
         },
         "<VTR1><CFG_AI><AI2><PLACE>: \"4\" refused (accepted: 0..3)\n"
         "<VTR1><CFG_PEN><PEN1><RANGE><UPPER>: \"20000000000.000\" refused (accepted: a number "
         "in -1e10..1e10)"},
    };
    CConfigBase config;
    config.Load();
    auto saved = CopyOf(config.Current());
    saved->CFG_WEB.PORT = 8080;
    // A saved file is made first, so each refusal can be checked against unchanged bytes on disk.
    ASSERT_TRUE(config.Save(*saved));
    const std::string file = ReadFile("config.xml");
    for (const Case& c : cases) {
        const RecorderSettings* before = config.Current();
        auto edited = CopyOf(before);
        c.edit(*edited);
        const ConfigSaveResult result = config.Save(*edited);
        EXPECT_EQ(result.status, ConfigSaveStatus::Refused) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_EQ(config.Current(), before) << c.name;
        EXPECT_EQ(ReadFile("config.xml"), file) << c.name;
    }
    // After all the refusals, the file on disk still loads for a new holder.
    EXPECT_EQ(CConfigBase().Load().status, ConfigLoadStatus::Loaded);
}

// A process killed while saving leaves config.xml holding one complete file or the other.
TEST_F(ConfigBaseTest, KilledSaveLeavesACompleteFile) {
    auto a = MakeDefaultSettings();
    ApplyMachineFixup(*a);  // Save applies it after writing; fixed-up records write the same text
    // b differs from a only in one title, so the two texts differ and a mixed or cut file cannot
    // equal either.
    auto b = CopyOf(a.get());
    SetText(b->CFG_REP.COM.DAY.TITLE, "Daily");
    const std::string textA = WriteConfigXml(*a);
    const std::string textB = WriteConfigXml(*b);
    {
        CConfigBase config;
        // config.xml starts as textA, so even a kill before the first write leaves a complete
        // file.
        ASSERT_TRUE(config.Save(*a));
    }
    // The delay grows from 5 ms to 54 ms over eight rounds, so the kill lands at different points
    // of the save loop.
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child alternates b and a and never leaves the loop, so only SIGKILL ends it.
        if (child == 0) {
            CConfigBase config;
            for (int i = 0;; ++i)
                config.Save(i % 2 == 0 ? *b : *a);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        kill(child, SIGKILL);
        int status = 0;
        // waitpid reaps the child before the file is read, so no write can still be running.
        waitpid(child, &status, 0);
        const std::string text = ReadFile("config.xml");
        // The file must be one complete text or the other, never a truncated or interleaved mix.
        EXPECT_TRUE(text == textA || text == textB) << "round " << round;
        EXPECT_TRUE(CheckConfigFile("").valid);
    }
}

// CheckConfigFile with an empty path checks config.xml in the data folder. It lists every fault
// without moving the file, and it accepts unknown elements while flagging them and naming their
// path.
TEST_F(ConfigBaseTest, CheckConfigFileReportsWhy) {
    EXPECT_EQ(CheckConfigFile("").detail.Lines(), "File not found.");
    WriteFile("config.xml",
              "<VTR1><CFG_WEB><LOGIN>a b</LOGIN><PASSWORD>c-d</PASSWORD></CFG_WEB></VTR1>");
    ConfigCheckResult result = CheckConfigFile("");
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.detail.Lines(),
              "Parameter error: <VTR1><CFG_WEB><LOGIN>: \"a b\" refused (accepted: ASCII letters, "
              "digits and _)\n"
              "Parameter error: <VTR1><CFG_WEB><PASSWORD>: \"c-d\" refused (accepted: ASCII "
              "letters, digits and _)");
    EXPECT_TRUE(fs::exists(PathOf("config.xml")));  // checking moves nothing aside
    WriteFile("other.xml", "<VTR1><CFG_WEB><EXTRA/></CFG_WEB></VTR1>");
    result = CheckConfigFile(PathOf("other.xml").string());
    EXPECT_TRUE(result.valid);
    // The flags are exactly kConfigUnknownElement, so an ignored element alone leaves the file
    // valid and lists no faults.
    EXPECT_EQ(result.flags, kConfigUnknownElement);
    EXPECT_TRUE(result.detail.faults.empty());
    EXPECT_EQ(result.detail.ignored, "<VTR1><CFG_WEB><EXTRA>");
}

TEST_F(ConfigBaseTest, SaveFromAnOutdatedRecordIsAConflict) {
    CConfigBase config;
    // The check value of the record an editor started from serves as its version for
    // SaveIfCurrent.
    const uint32_t start = SettingsCheckValue(*config.Current());
    auto first = CopyOf(config.Current());
    SetText(first->CFG_AI[0].NAME, "first");
    ASSERT_TRUE(config.SaveIfCurrent(*first, start));
    const std::string saved = ReadFile("config.xml");
    EXPECT_NE(SettingsCheckValue(*config.Current()), start);

    auto second = CopyOf(config.Current());
    SetText(second->CFG_AI[0].NAME, "second");
    // start no longer matches the check value of the current record, so the save is a Conflict:
    // the first edit stays in force and the file keeps its bytes.
    const ConfigSaveResult result = config.SaveIfCurrent(*second, start);
    EXPECT_EQ(result.status, ConfigSaveStatus::Conflict);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_STREQ(config.Current()->CFG_AI[0].NAME, "first");
    EXPECT_EQ(ReadFile("config.xml"), saved);
}

// The TIMEOUT of a LAN target must change the check value, although the test name says no section
// check counts it.
TEST_F(ConfigBaseTest, CheckValueCoversFieldsNoSectionCheckCounts) {
    CConfigBase config;
    auto edited = CopyOf(config.Current());
    const uint32_t before = SettingsCheckValue(*edited);
    edited->CFG_LAN.TARGET[0].TIMEOUT =
        static_cast<uint16_t>(edited->CFG_LAN.TARGET[0].TIMEOUT + 1);
    EXPECT_NE(SettingsCheckValue(*edited), before);
}

// Another program (vantreld --set-login) saves config.xml while this holder's record is in force.
TEST_F(ConfigBaseTest, ReloadTakesAFileChangedOutsideAndOnlyThat) {
    CConfigBase running;
    running.Load();
    // Right after Load, the file still matches what this holder read, so there is nothing to take.
    EXPECT_EQ(running.Reload(), ConfigReloadStatus::Unchanged);
    {
        // A second holder in the same folder writes the file the way an outside writer would.
        CConfigBase other;
        other.Load();
        auto edited = CopyOf(other.Current());
        SetText(edited->CFG_WEB.LOGIN, "bob");
        ASSERT_TRUE(other.Save(*edited));
    }
    // Reload sees the changed file, publishes it as a new record and reports Taken.
    EXPECT_EQ(running.Reload(), ConfigReloadStatus::Taken);
    EXPECT_EQ(TextOf(running.Current()->CFG_WEB.LOGIN), "bob");
    EXPECT_EQ(running.Reload(), ConfigReloadStatus::Unchanged);
    // Its own saves come back as no news.
    auto edited = CopyOf(running.Current());
    edited->CFG_WEB.PORT = 8081;
    // The holder's own saves must not come back as outside changes, and the pointer it published
    // stays current.
    ASSERT_TRUE(running.Save(*edited));
    const RecorderSettings* saved = running.Current();
    EXPECT_EQ(running.Reload(), ConfigReloadStatus::Unchanged);
    EXPECT_EQ(running.Current(), saved);
}

TEST_F(ConfigBaseTest, ReloadOfARefusedFileKeepsTheRecordAndTheFile) {
    CConfigBase running;
    running.Load();
    const RecorderSettings* before = running.Current();
    const std::string broken = "<VTR1><CFG_WEB><PORT>not a port";
    WriteFile("config.xml", broken);
    // A refused reload keeps the record in force and logs the refusal.
    EXPECT_EQ(running.Reload(), ConfigReloadStatus::Refused);
    EXPECT_EQ(running.Current(), before);
    EXPECT_EQ(ReadFile("config.xml"), broken);
    // Unlike a refused Load, a refused Reload leaves the file where it is and creates no .bad
    // copy.
    EXPECT_FALSE(fs::exists(PathOf("config.xml.bad")));
    EXPECT_NE(ReadFile("Log.txt").find("ERROR: config.xml changed outside the recorder is refused"),
              std::string::npos);
}

TEST_F(ConfigBaseTest, WatchTakesAFileChangedOutsideWithoutBeingAsked) {
    CConfigBase running;
    running.Load();
    // The watch is declared after running, so it is destroyed first and never outlives the holder
    // it watches.
    const CConfigWatch watch(running);
    CConfigBase other;
    other.Load();
    auto edited = CopyOf(other.Current());
    SetText(edited->CFG_WEB.LOGIN, "bob");
    ASSERT_TRUE(other.Save(*edited));
    // The test polls every 20 ms for up to 30 s, because the watch reacts on its own schedule.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TextOf(running.Current()->CFG_WEB.LOGIN) != "bob" &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TextOf(running.Current()->CFG_WEB.LOGIN), "bob");
}

}  // namespace
}  // namespace vantrel
