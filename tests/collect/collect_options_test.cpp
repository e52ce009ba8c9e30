/*
 * Tests ParseCollectOptions. A full argument list fills each CollectOptions field exactly as
 * given, and each refused list returns false with an exact error message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/vantrel_collect_options.h"

namespace vantrel {
namespace {

TEST(CollectOptionsTest, ReadsValuesAndRefusesWhatMqttCannotUse) {
    CollectOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseCollectOptions({"--mqtt", "mqtt://broker:1884", "--db", "host=db dbname=v", "--prefix",
                             "plant/a", "--group", "fleet", "--client-id", "c1"},
                            options, error))
        << error;
    EXPECT_EQ(options.mqtt, "mqtt://broker:1884");
    EXPECT_EQ(options.db, "host=db dbname=v");
    EXPECT_EQ(options.prefix, "plant/a");
    EXPECT_EQ(options.group, "fleet");
    EXPECT_EQ(options.clientId, "c1");

    // The refusals cover an unknown flag, a flag without a value, a broker scheme other than tcp
    // or mqtt, a prefix with a wildcard or an outer slash, and a group containing a slash.
    const struct {
        std::vector<std::string_view> arguments;
        const char* error;
    } refused[] = {
        {{"--verbose"}, "unknown option --verbose"},
        {{"--db"}, "--db needs a value"},
        {{"--mqtt", "ssl://broker"}, "--mqtt needs tcp://HOST[:PORT] or mqtt://HOST[:PORT]"},
        {{"--prefix", "vantrel/#"}, "--prefix needs a topic without wildcards or outer slashes"},
        {{"--prefix", "vantrel/"}, "--prefix needs a topic without wildcards or outer slashes"},
        {{"--group", "a/b"}, "--group needs a name without wildcards or slashes"},
    };
    // Each case gets a fresh CollectOptions, but error is shared, so each refusal must overwrite
    // it with its own message.
    for (const auto& c : refused) {
        CollectOptions ignored;
        EXPECT_FALSE(ParseCollectOptions(c.arguments, ignored, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace vantrel
