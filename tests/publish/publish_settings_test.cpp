// publish.conf and broker URLs.

#include "publish/publish_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../storage/storage_fixture.h"

namespace vantrel {
namespace {

TEST(PublishSettingsTest, BrokerUrls) {
    struct Case {
        const char* url;
        bool valid;
        bool tls;
        const char* host;
        int32_t port;
    };
    const Case cases[] = {
        {"mqtt://broker", true, false, "broker", 1883},
        {"mqtts://broker.plant/", true, true, "broker.plant", 8883},
        {"mqtt://10.0.0.5:1884", true, false, "10.0.0.5", 1884},
        {"mqtt://[::1]:1885", true, false, "::1", 1885},
        {"http://broker", false, false, "", 0},
        {"mqtt://", false, false, "", 0},
        {"mqtt://broker:0", false, false, "", 0},
        {"mqtt://broker:65536", false, false, "", 0},
        {"mqtt://broker:12x", false, false, "", 0},
        {"mqtt://user:secret@broker", false, false, "", 0},
        {"mqtt://broker/path", false, false, "", 0},
    };
    for (const Case& c : cases) {
        BrokerAddress address;
        ASSERT_EQ(ParseBrokerUrl(c.url, address), c.valid) << c.url;
        if (c.valid) {
            EXPECT_EQ(address.tls, c.tls) << c.url;
            EXPECT_EQ(address.host, c.host) << c.url;
            EXPECT_EQ(address.port, c.port) << c.url;
        }
    }
}

TEST(PublishSettingsTest, TextRoundTripsAndFaultsNameTheLine) {
    PublishSettings settings;
    settings.enabled = true;
    settings.url = "mqtts://broker:8883";
    settings.caFile = "/etc/ca.pem";
    settings.recorder = "line-1";
    settings.user = "rec";
    settings.password = "pa ss=word";
    settings.prefix = "plant/a";
    settings.samples = SampleRate::Tick;
    settings.events = false;
    settings.spoolBytes = 2 << 20;
    PublishSettings read;
    std::string error;
    ASSERT_TRUE(ParsePublishSettings(PublishSettingsText(settings), read, error)) << error;
    EXPECT_EQ(PublishSettingsText(read), PublishSettingsText(settings));
    EXPECT_EQ(read.password, "pa ss=word");

    struct Case {
        const char* text;
        const char* error;
    };
    const Case faults[] = {
        {"# c\nurl = mqtt://b\nspeed = 1\n", "line 3: unknown key \"speed\""},
        {"enabled maybe\n", "line 1: no \"=\""},
        {"samples = 1s\n", "line 1: \"1s\" refused for samples"},
        {"spool_bytes = 1000\n", "line 1: \"1000\" refused for spool_bytes"},
    };
    for (const Case& c : faults) {
        PublishSettings ignored;
        EXPECT_FALSE(ParsePublishSettings(c.text, ignored, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(PublishSettingsTest, UnusableSettingsAreNamed) {
    PublishSettings settings;
    settings.url = "mqtt://b";
    settings.recorder = "line-1";
    EXPECT_EQ(PublishSettingsFault(settings), "");
    for (const char* recorder : {"", "line/1", "line+", "#"}) {
        settings.recorder = recorder;
        EXPECT_NE(PublishSettingsFault(settings), "") << recorder;
    }
}

using PublishSettingsFileTest = test::StorageTest;

TEST_F(PublishSettingsFileTest, TheFileIsOwnerOnlyAndAMissingOneMeansOff) {
    PublishSettings settings;
    std::string fault;
    ASSERT_TRUE(LoadPublishSettings(settings, fault));
    EXPECT_FALSE(settings.enabled);
    EXPECT_FALSE(settings.recorder.empty());  // the host name
    EXPECT_EQ(fault, "");

    settings.enabled = true;
    settings.url = "mqtt://b";
    settings.password = "secret";
    ASSERT_TRUE(SavePublishSettings(settings));
    struct stat info {};
    ASSERT_EQ(stat((folder_ + "publish.conf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    PublishSettings read;
    ASSERT_TRUE(LoadPublishSettings(read, fault));
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.password, "secret");
}

// A file that is there but cannot be used gives no settings at all, and says why.
TEST_F(PublishSettingsFileTest, AnUnusableFileIsAFault) {
    struct Case {
        const char* text;  // null: a folder in place of the file
        const char* fault;
    };
    const Case cases[] = {
        {"port = 1\n", "publish.conf (line 4: unknown key \"port\")"},
        {nullptr, "publish.conf (cannot be read: Is a directory)"},
        {"# padding\n", "publish.conf (larger than 65536 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::filesystem::remove_all(folder_ + "publish.conf");
        if (c.text == nullptr) {
            std::filesystem::create_directory(folder_ + "publish.conf");
        } else {
            std::string text = "enabled = on\nurl = mqtt://b\npassword = secret\n";
            text += c.text;
            if (std::string_view(c.fault).find("larger") != std::string_view::npos)
                text += std::string(65536, '#');
            test::WriteText(folder_ + "publish.conf", text);
        }
        PublishSettings read;
        std::string fault;
        EXPECT_FALSE(LoadPublishSettings(read, fault));
        EXPECT_FALSE(read.enabled);
        EXPECT_EQ(read.password, "");
        EXPECT_EQ(fault, c.fault);
        const std::string log = test::ReadText(folder_ + "Log.txt");
        EXPECT_NE(log.find(std::string(" ERROR: ") + c.fault + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantrel
