// publish.conf and broker URLs.

#include "publish/publish_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    ASSERT_TRUE(LoadPublishSettings(settings));
    EXPECT_FALSE(settings.enabled);
    EXPECT_FALSE(settings.recorder.empty());  // the host name

    settings.enabled = true;
    settings.url = "mqtt://b";
    settings.password = "secret";
    ASSERT_TRUE(SavePublishSettings(settings));
    struct stat info {};
    ASSERT_EQ(stat((folder_ + "publish.conf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    PublishSettings read;
    ASSERT_TRUE(LoadPublishSettings(read));
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.password, "secret");

    test::WriteText(folder_ + "publish.conf", "enabled = on\nport = 1\n");
    EXPECT_FALSE(LoadPublishSettings(read));
    EXPECT_FALSE(read.enabled);
    const std::string log = test::ReadText(folder_ + "Log.txt");
    EXPECT_NE(log.find("ERROR: publish.conf (line 2: unknown key \"port\")"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
