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
#include "config/config_xml_reader.h"
#include "config/config_xml_writer.h"
#include "config/settings_text.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class ConfigBaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        SetDataFolder(folder_.string());
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path PathOf(const char* name) const { return folder_ / name; }

    void WriteFile(const char* name, const std::string& text) const {
        std::ofstream(PathOf(name), std::ios::binary) << text;
    }

    std::string ReadFile(const char* name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::unique_ptr<RecorderSettings> CopyOf(const RecorderSettings* settings) {
        return std::make_unique<RecorderSettings>(*settings);
    }

    fs::path folder_;
};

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

    WriteFile("config.xml", "");
    EXPECT_EQ(config.Load().status, ConfigLoadStatus::Defaults);
}

TEST_F(ConfigBaseTest, SavedSettingsLoadBackPrivately) {
    CConfigBase config;
    config.Load();
    auto edited = CopyOf(config.Current());
    edited->CFG_WEB.PORT = 8080;
    SetText(edited->CFG_AI[3].NAME, "Pressure \xE5\x9C\xA7");
    ASSERT_TRUE(config.Save(*edited));
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, 8080u);
    EXPECT_EQ((fs::status(PathOf("config.xml")).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);

    CConfigBase next;
    EXPECT_EQ(next.Load().status, ConfigLoadStatus::Loaded);
    EXPECT_STREQ(next.Current()->CFG_AI[3].NAME, "Pressure \xE5\x9C\xA7");
    EXPECT_EQ(std::memcmp(&next.Current()->check, &config.Current()->check, sizeof(CheckValues)),
              0);
}

TEST_F(ConfigBaseTest, InvalidFileFallsBackToDefaultsAndIsKept) {
    const std::string bad =
        "<?xml version=\"1.0\"?><VTR1><CFG_COM><COM_PORT>21</COM_PORT></CFG_COM>"
        "<CFG_WEB><PORT>81</PORT></CFG_WEB></VTR1>";
    WriteFile("config.xml", bad);
    CConfigBase config;
    const ConfigLoadResult result = config.Load();
    EXPECT_EQ(result.status, ConfigLoadStatus::Invalid);
    EXPECT_EQ(result.detail, "<VTR1><CFG_COM><COM_PORT>");
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, 38080u);  // no value of the file survives
    EXPECT_EQ(config.Current()->CFG_COM.COM_PORT, 1);
    EXPECT_EQ(ReadFile("config.xml"), bad);
    EXPECT_EQ(ReadFile("config.xml.bad"), bad);
    EXPECT_NE(ReadFile("Log.txt").find(" ERROR: config.xml\n"), std::string::npos);

    // The next save replaces config.xml, not the copy.
    auto edited = CopyOf(config.Current());
    ASSERT_TRUE(config.Save(*edited));
    EXPECT_EQ(ReadFile("config.xml.bad"), bad);
}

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

TEST_F(ConfigBaseTest, PublishedRecordsNeverChangeAndSlotsComeRound) {
    CConfigBase config;
    const RecorderSettings* first = config.Current();
    const auto firstImage = CopyOf(first);
    const RecorderSettings* seen[CConfigBase::kSlotCount] = {first};
    for (int i = 1; i < CConfigBase::kSlotCount; ++i) {
        auto edited = CopyOf(config.Current());
        edited->CFG_WEB.PORT = 9000 + i;
        ASSERT_TRUE(config.Save(*edited));
        seen[i] = config.Current();
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[i], seen[j]);
        EXPECT_EQ(std::memcmp(first, firstImage.get(), sizeof(RecorderSettings)), 0);
    }
    EXPECT_EQ(seen[1]->CFG_WEB.PORT, 9001u);
    auto edited = CopyOf(config.Current());
    ASSERT_TRUE(config.Save(*edited));
    EXPECT_EQ(config.Current(), first);  // the fifth record reuses the first slot
}

TEST_F(ConfigBaseTest, FailedSaveKeepsTheCurrentRecord) {
    CConfigBase config;
    config.Load();
    const RecorderSettings* before = config.Current();
    fs::create_directory(PathOf("config.xml"));  // the file cannot replace a folder
    auto edited = CopyOf(before);
    edited->CFG_WEB.PORT = 1234;
    EXPECT_FALSE(config.Save(*edited));
    EXPECT_EQ(config.Current(), before);
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, 38080u);
    EXPECT_NE(ReadFile("Log.txt").find("FILE ERROR (config.xml)"), std::string::npos);
}

// A process killed while saving leaves config.xml holding one complete file or the other.
TEST_F(ConfigBaseTest, KilledSaveLeavesACompleteFile) {
    auto a = std::make_unique<RecorderSettings>();
    SetDefaults(*a);
    ApplyMachineFixup(*a);  // Save applies it after writing; fixed-up records write the same text
    auto b = CopyOf(a.get());
    SetText(b->CFG_REP.COM.DAY.TITLE, "Daily");
    const std::string textA = WriteConfigXml(*a);
    const std::string textB = WriteConfigXml(*b);
    {
        CConfigBase config;
        ASSERT_TRUE(config.Save(*a));
    }
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CConfigBase config;
            for (int i = 0;; ++i)
                config.Save(i % 2 == 0 ? *b : *a);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string text = ReadFile("config.xml");
        EXPECT_TRUE(text == textA || text == textB) << "round " << round;
        EXPECT_TRUE(CheckConfigFile("").valid);
    }
}

TEST_F(ConfigBaseTest, CheckConfigFileReportsWhy) {
    EXPECT_EQ(CheckConfigFile("").detail, "File not found.");
    WriteFile("config.xml", "<VTR1><CFG_WEB><LOGIN>a b</LOGIN></CFG_WEB></VTR1>");
    ConfigCheckResult result = CheckConfigFile("");
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.detail, "Parameter error.");
    WriteFile("other.xml", "<VTR1><CFG_WEB><EXTRA/></CFG_WEB></VTR1>");
    result = CheckConfigFile(PathOf("other.xml").string());
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(result.flags, kConfigUnknownElement);
    EXPECT_EQ(result.detail, "<VTR1><CFG_WEB><EXTRA>");
}

}  // namespace
}  // namespace vantrel
